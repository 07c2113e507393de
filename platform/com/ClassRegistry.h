// ClassRegistry: creation of objects by ProgID ("RX38T906_4_02." + class name) through registered factories.
#pragma once

#include "platform/com/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::com {

// The ProgID prefix of every class of this component.
inline constexpr std::string_view ProgIdPrefix = "RX38T906_4_02.";

// "ActiveX component can't create object": raised by Create for a ProgID nobody registered.
constexpr int32_t errCantCreateObject = 429;

// ProgID to factory. ProgIDs are matched without regard to ASCII case, as the system registry does;
// the spelling of the first registration is the one reported back. Each class id is the name-based
// UUID of that spelling (NameBasedClassId), so it is the same in every run and on every machine.
//
// Registration pattern: every library that offers creatable classes has one plain function, e.g.
// `void RegisterViewClasses(ClassRegistry&)`, which the host calls at start-up (and a test calls on its
// own registry). Self-registering globals are deliberately not relied on: an object file of a static
// library that nothing references is dropped by the linker, its global never runs, and the class is
// silently missing. ClassRegistrar exists for code linked directly into an executable.
class ClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<Object>()>;

    // The process-wide registry; built on first use, so it is safe to use from static initialisers.
    static ClassRegistry& Instance();

    // Registers ProgIdPrefix + className. Returns true when the ProgID was new; registering a known
    // ProgID again replaces its factory (a test may put a fake in place) and returns false.
    // An empty class name or factory raises Invalid procedure call (5).
    bool Register(std::string_view className, Factory factory);
    // The same with a complete ProgID, for classes outside the component's prefix.
    bool RegisterProgId(std::string_view progId, Factory factory);
    // Returns true when the ProgID was registered.
    bool Unregister(std::string_view progId);

    bool IsRegistered(std::string_view progId) const;

    // A new object, or nullptr when the ProgID is unknown or its factory made none. Errors raised by
    // the factory itself pass through.
    std::shared_ptr<Object> TryCreate(std::string_view progId) const;
    // The same, raising error 429 "ActiveX component can't create object" instead of answering nullptr.
    std::shared_ptr<Object> Create(std::string_view progId) const;

    // The class id in registry form with braces, or "" for an unknown ProgID.
    std::string ClassId(std::string_view progId) const;
    // The registered ProgID whose class id this is (braces and hex case do not matter), or "".
    std::string ProgIdFromClassId(std::string_view classId) const;

    // All registered ProgIDs in the order of their first registration.
    std::vector<std::string> ProgIds() const;

private:
    struct Entry {
        std::string progId;
        std::string classId; // NormalizeGuidText form, for look-up by class id
        Factory factory;
    };
    const Entry* Find(std::string_view progId) const;

    std::vector<Entry> m_Entries;
    std::unordered_map<std::string, std::size_t> m_ByProgId;  // upper-case ProgID -> entry index
    std::unordered_map<std::string, std::size_t> m_ByClassId; // normalised class id -> entry index
};

// Registers a class in ClassRegistry::Instance() when constructed, for a static object in an executable:
//   static const ClassRegistrar registrar("MyView", [] { return std::make_shared<MyView>(); });
// Not for static libraries (see ClassRegistry).
class ClassRegistrar {
public:
    ClassRegistrar(std::string_view className, ClassRegistry::Factory factory);
};

} // namespace platform::com
