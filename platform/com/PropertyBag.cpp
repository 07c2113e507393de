#include "platform/com/PropertyBag.h"

#include "platform/com/Collection.h"
#include "platform/com/ComError.h"

#include <bit>
#include <cmath>

namespace platform::com {
namespace {

template <class Float> bool IdenticalFloats(Float a, Float b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b);
    }
    if constexpr (sizeof(Float) == 4) {
        return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
    } else {
        return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
    }
}

bool IsNaN(const Variant& value) {
    return (value.Type() == VarType::Single && std::isnan(value.AsSingle())) ||
           (value.Type() == VarType::Double && std::isnan(value.AsDouble()));
}

bool EqualsDefault(const Variant& value, const Variant& defaultValue) {
    // A NaN is never equal to anything; leaving it out would store the default in its place.
    if (IsNaN(value) || IsNaN(defaultValue)) {
        return false;
    }
    if (value.IsNumber() && defaultValue.IsNumber()) {
        return VbEqual(value, defaultValue).value_or(false);
    }
    return IdenticalValues(value, defaultValue);
}

} // namespace

bool IdenticalValues(const Variant& a, const Variant& b) {
    if (a.Type() != b.Type()) {
        return false;
    }
    switch (a.Type()) {
    case VarType::Empty:
    case VarType::Null:
        return true;
    case VarType::Integer:
        return a.AsInteger() == b.AsInteger();
    case VarType::Long:
        return a.AsLong() == b.AsLong();
    case VarType::Single:
        return IdenticalFloats(a.AsSingle(), b.AsSingle());
    case VarType::Double:
        return IdenticalFloats(a.AsDouble(), b.AsDouble());
    case VarType::Date:
        return IdenticalFloats(a.AsDate(), b.AsDate());
    case VarType::String:
        return a.AsString() == b.AsString();
    case VarType::Boolean:
        return a.AsBoolean() == b.AsBoolean();
    case VarType::Byte:
        return a.AsByte() == b.AsByte();
    case VarType::Decimal:
        return a.AsDecimal().Mantissa() == b.AsDecimal().Mantissa() &&
               a.AsDecimal().Scale() == b.AsDecimal().Scale();
    case VarType::Object:
        return a.AsObject() == b.AsObject();
    case VarType::ByteArray:
        return a.LBound() == b.LBound() && a.AsBytes() == b.AsBytes();
    case VarType::Array: {
        if (a.LBound() != b.LBound() || a.ElementCount() != b.ElementCount()) {
            return false;
        }
        const auto& left = a.AsElements();
        const auto& right = b.AsElements();
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (!IdenticalValues(left[i], right[i])) {
                return false;
            }
        }
        return true;
    }
    }
    return false;
}

const PropertyBag::Entry* PropertyBag::Find(std::string_view name) const {
    auto it = m_Index.find(CollectionKeyFold(name));
    return it == m_Index.end() ? nullptr : &m_Entries[it->second];
}

Variant PropertyBag::ReadProperty(std::string_view name) const {
    if (const Entry* entry = Find(name)) {
        return entry->value;
    }
    throw ComError(errDataValueNotFound, "Data value named not found", "PropertyBag");
}

Variant PropertyBag::ReadProperty(std::string_view name, const Variant& defaultValue) const {
    const Entry* entry = Find(name);
    return entry ? entry->value : defaultValue;
}

void PropertyBag::WriteProperty(std::string_view name, const Variant& value) {
    std::string folded = CollectionKeyFold(name);
    if (auto it = m_Index.find(folded); it != m_Index.end()) {
        m_Entries[it->second].value = value;
        return;
    }
    m_Entries.push_back(Entry{std::string(name), value});
    m_Index.emplace(std::move(folded), m_Entries.size() - 1);
}

void PropertyBag::WriteProperty(std::string_view name, const Variant& value, const Variant& defaultValue) {
    if (EqualsDefault(value, defaultValue)) {
        Remove(name);
    } else {
        WriteProperty(name, value);
    }
}

bool PropertyBag::Contains(std::string_view name) const {
    return Find(name) != nullptr;
}

bool PropertyBag::Remove(std::string_view name) {
    auto it = m_Index.find(CollectionKeyFold(name));
    if (it == m_Index.end()) {
        return false;
    }
    const std::size_t position = it->second;
    m_Index.erase(it);
    m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(position));
    for (auto& [key, index] : m_Index) {
        if (index > position) {
            --index;
        }
    }
    return true;
}

void PropertyBag::Clear() {
    m_Entries.clear();
    m_Index.clear();
}

std::vector<std::string> PropertyBag::Names() const {
    std::vector<std::string> names;
    names.reserve(m_Entries.size());
    for (const Entry& entry : m_Entries) {
        names.push_back(entry.name);
    }
    return names;
}

bool PropertyBag::operator==(const PropertyBag& other) const {
    if (m_Entries.size() != other.m_Entries.size()) {
        return false;
    }
    for (std::size_t i = 0; i < m_Entries.size(); ++i) {
        if (m_Entries[i].name != other.m_Entries[i].name ||
            !IdenticalValues(m_Entries[i].value, other.m_Entries[i].value)) {
            return false;
        }
    }
    return true;
}

} // namespace platform::com
