#include "platform/com/ClassRegistry.h"

#include "platform/com/ComError.h"
#include "platform/com/Guid.h"

#include <utility>

namespace platform::com {
namespace {

std::string UpperAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

} // namespace

ClassRegistry& ClassRegistry::Instance() {
    static ClassRegistry registry;
    return registry;
}

bool ClassRegistry::Register(std::string_view className, Factory factory) {
    if (className.empty()) {
        throw ComError::InvalidProcedureCall("ClassRegistry");
    }
    std::string progId(ProgIdPrefix);
    progId += className;
    return RegisterProgId(progId, std::move(factory));
}

bool ClassRegistry::RegisterProgId(std::string_view progId, Factory factory) {
    if (progId.empty() || !factory) {
        throw ComError::InvalidProcedureCall("ClassRegistry");
    }
    std::string key = UpperAscii(progId);
    if (auto it = m_ByProgId.find(key); it != m_ByProgId.end()) {
        m_Entries[it->second].factory = std::move(factory);
        return false;
    }
    Entry entry{std::string(progId), NormalizeGuidText(NameBasedClassId(progId)), std::move(factory)};
    m_ByClassId.emplace(entry.classId, m_Entries.size());
    m_ByProgId.emplace(std::move(key), m_Entries.size());
    m_Entries.push_back(std::move(entry));
    return true;
}

bool ClassRegistry::Unregister(std::string_view progId) {
    auto it = m_ByProgId.find(UpperAscii(progId));
    if (it == m_ByProgId.end()) {
        return false;
    }
    m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Indices behind the removed entry have shifted; rebuilding keeps the code simple, and
    // unregistering only happens in tests.
    m_ByProgId.clear();
    m_ByClassId.clear();
    for (std::size_t i = 0; i < m_Entries.size(); ++i) {
        m_ByProgId.emplace(UpperAscii(m_Entries[i].progId), i);
        m_ByClassId.emplace(m_Entries[i].classId, i);
    }
    return true;
}

const ClassRegistry::Entry* ClassRegistry::Find(std::string_view progId) const {
    auto it = m_ByProgId.find(UpperAscii(progId));
    return it == m_ByProgId.end() ? nullptr : &m_Entries[it->second];
}

bool ClassRegistry::IsRegistered(std::string_view progId) const {
    return Find(progId) != nullptr;
}

std::shared_ptr<Object> ClassRegistry::TryCreate(std::string_view progId) const {
    const Entry* entry = Find(progId);
    return entry ? entry->factory() : nullptr;
}

std::shared_ptr<Object> ClassRegistry::Create(std::string_view progId) const {
    auto object = TryCreate(progId);
    if (!object) {
        throw ComError(errCantCreateObject, "ActiveX component can't create object", "ClassRegistry");
    }
    return object;
}

std::string ClassRegistry::ClassId(std::string_view progId) const {
    const Entry* entry = Find(progId);
    return entry ? "{" + entry->classId + "}" : std::string();
}

std::string ClassRegistry::ProgIdFromClassId(std::string_view classId) const {
    auto it = m_ByClassId.find(NormalizeGuidText(classId));
    return it == m_ByClassId.end() ? std::string() : m_Entries[it->second].progId;
}

std::vector<std::string> ClassRegistry::ProgIds() const {
    std::vector<std::string> result;
    result.reserve(m_Entries.size());
    for (const Entry& entry : m_Entries) {
        result.push_back(entry.progId);
    }
    return result;
}

ClassRegistrar::ClassRegistrar(std::string_view className, ClassRegistry::Factory factory) {
    ClassRegistry::Instance().Register(className, std::move(factory));
}

} // namespace platform::com
