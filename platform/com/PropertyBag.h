// PropertyBag: the named values an object stores in its host's project, with VB's read/write rules.
#pragma once

#include "platform/com/Variant.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::com {

// "Data value named not found": ReadProperty without a default for a name the bag does not hold.
constexpr int32_t errDataValueNotFound = 327;

// True when the two values are the same stored value: the same kind and the same contents, with
// nothing a store and a restore could lose. Stricter than Variant's operator==: a Decimal must also
// have the same scale (1.50 is not 1.5), floating-point values must have the same bits (-0.0 is not
// 0.0) except that any NaN matches any NaN, arrays need the same lower bound and identical elements,
// objects the same reference.
bool IdenticalValues(const Variant& a, const Variant& b);

// Named values in the order they were first written. Names are compared without regard to ASCII case;
// the spelling of the first write is kept. Every Variant kind is kept as it is (Integer stays Integer,
// a Single stays a Single, arrays keep their bounds); the bag stores values, not their text forms.
class PropertyBag {
public:
    // The stored value; raises error 327 "Data value named not found" when the name is absent.
    Variant ReadProperty(std::string_view name) const;
    // The stored value, or the default when the name is absent.
    Variant ReadProperty(std::string_view name, const Variant& defaultValue) const;

    // Stores the value under the name, replacing a stored value in its place.
    void WriteProperty(std::string_view name, const Variant& value);
    // The same, except that a value equal to the default is not stored, and a value stored earlier under
    // the name is removed, so that a later ReadProperty with that default answers the default, just as
    // it would after the host restores the bag. "Equal" is: for two numbers (Integer, Long, Single,
    // Double, Decimal, Byte) equality by value as VB compares numbers, so an Integer 1 equals the plain
    // default 1 (a Long) and a Single 0.1 does not equal a Double 0.1; for anything else the same kind
    // and IdenticalValues. A NaN therefore never equals a default and is always stored.
    void WriteProperty(std::string_view name, const Variant& value, const Variant& defaultValue);

    bool Contains(std::string_view name) const;
    // Returns true when the name was present.
    bool Remove(std::string_view name);
    void Clear();

    std::size_t Count() const { return m_Entries.size(); }
    bool Empty() const { return m_Entries.empty(); }
    // The stored names, as first spelled, in the order they were first written.
    std::vector<std::string> Names() const;

    // Same names (same spelling) in the same order with IdenticalValues: "a restore gives this back".
    bool operator==(const PropertyBag& other) const;

private:
    struct Entry {
        std::string name;
        Variant value;
    };
    const Entry* Find(std::string_view name) const;

    std::vector<Entry> m_Entries;
    std::unordered_map<std::string, std::size_t> m_Index; // folded name -> position in m_Entries
};

} // namespace platform::com
