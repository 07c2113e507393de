#include "platform/runtime/Dictionary.h"

#include "platform/os/Paths.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/DocumentHelpers.h"

#include <string_view>

namespace platform::runtime {

namespace {

constexpr int32_t EnglishLanguageId = 1033;

// A bare primary language id (below 1024) names no file of its own; its files carry sub-language 1.
int32_t WithSubLanguage(int32_t languageId) {
    return languageId < 1024 ? languageId + 1024 : languageId;
}

} // namespace

std::string
ReplaceKeyReferences(std::string_view text,
                     const std::function<std::optional<std::string>(const std::string& key)>& lookup) {
    std::string result;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t open = text.find("$(", position);
        if (open == std::string_view::npos) {
            break;
        }
        const std::size_t close = text.find(')', open + 2);
        if (close == std::string_view::npos) {
            break;
        }
        result.append(text, position, open - position);
        if (const auto value = lookup(std::string(text.substr(open + 2, close - open - 2)))) {
            result += *value;
        } else {
            result.append(text, open, close + 1 - open);
        }
        position = close + 1;
    }
    result.append(text, position, std::string_view::npos);
    return result;
}

std::string Dictionary::FilePath(const std::string& name, int32_t languageId) const {
    const std::string folder = platform::os::JoinPath(m_Context.InstallFolder(), "Dictionary");
    // The name comes from the caller; it must stay a file name inside the dictionary folder.
    auto path = platform::os::ConfinedPath(folder, name + std::to_string(languageId) + ".xml");
    return path ? *path : std::string();
}

bool Dictionary::LoadFile(int32_t languageId) {
    if (languageId <= 0) {
        return false;
    }
    const std::string path = FilePath(m_Name, languageId);
    if (path.empty()) {
        return false;
    }
    platform::xml::XmlDocument document;
    if (!document.Load(path)) {
        return false;
    }
    m_Document = document;
    m_LanguageId = languageId;
    m_Index.clear();
    return true;
}

bool Dictionary::Load(runtime::DTMContext& context, const std::string& name) {
    if (name.empty() || FilePath(name, EnglishLanguageId).empty()) {
        return false;
    }
    const std::string previousName = m_Name;
    m_Name = name;
    const int32_t wanted = m_LanguageId != 0 ? m_LanguageId : context.GUIManager().LanguageId();
    const int32_t primary = wanted % 1024;
    if (LoadFile(wanted) || LoadFile(WithSubLanguage(primary)) || LoadFile(EnglishLanguageId)) {
        return true;
    }
    m_Name = previousName;
    return false;
}

bool Dictionary::SetLanguage(int32_t languageId, bool /*flag*/) {
    if (m_Name.empty()) {
        return false;
    }
    if (m_Document && (languageId == m_LanguageId || WithSubLanguage(languageId) == m_LanguageId)) {
        return true;
    }
    return LoadFile(languageId) || (languageId < 1024 && LoadFile(WithSubLanguage(languageId)));
}

platform::xml::XmlNode Dictionary::GetNode(const std::string& section) const {
    if (!m_Document) {
        return {};
    }
    const platform::xml::XmlNode root = m_Document->DocumentElement();
    for (platform::xml::XmlNode child = root.FirstChild(); child; child = child.NextSibling()) {
        if (child.NodeType() == platform::xml::XmlNodeType::Element && child.NodeName() == section) {
            return child;
        }
    }
    return {};
}

const std::unordered_map<std::string, platform::xml::XmlNode>&
Dictionary::SectionIndex(const platform::xml::XmlNode& section) const {
    auto [it, added] = m_Index.try_emplace(section.NodeName());
    if (added) {
        for (platform::xml::XmlNode child = section.FirstChild(); child; child = child.NextSibling()) {
            if (child.NodeType() != platform::xml::XmlNodeType::Element) {
                continue;
            }
            if (auto childKey = child.GetAttribute("key")) {
                it->second.try_emplace(*childKey, child);
            }
        }
    }
    return it->second;
}

platform::xml::XmlNode Dictionary::GetChildNode(const platform::xml::XmlNode& section,
                                                const std::string& key) const {
    // The sections of the loaded document are indexed; any other node is searched entry by entry.
    if (m_Document && !section.IsNull() && section.ParentNode() == m_Document->DocumentElement()) {
        const auto& index = SectionIndex(section);
        const auto found = index.find(key);
        return found == index.end() ? platform::xml::XmlNode() : found->second;
    }
    for (platform::xml::XmlNode child = section.FirstChild(); child; child = child.NextSibling()) {
        if (child.NodeType() != platform::xml::XmlNodeType::Element) {
            continue;
        }
        if (auto childKey = child.GetAttribute("key"); childKey && *childKey == key) {
            return child;
        }
    }
    return {};
}

std::optional<std::string> Dictionary::TryGetValue(const platform::xml::XmlNode& section,
                                                   const std::string& key,
                                                   const std::string& attribute) const {
    const platform::xml::XmlNode entry = GetChildNode(section, key);
    if (!entry) {
        return std::nullopt;
    }
    return entry.GetAttribute(attribute);
}

std::optional<std::string> Dictionary::TryGetValue(const std::string& section, const std::string& key,
                                                   const std::string& attribute) const {
    return TryGetValue(GetNode(section), key, attribute);
}

platform::com::Variant Dictionary::GetValue(const platform::xml::XmlNode& section, const std::string& key,
                                            const std::string& attribute) const {
    auto text = TryGetValue(section, key, attribute);
    return text ? platform::com::Variant(std::move(*text)) : platform::com::Variant();
}

platform::com::Variant Dictionary::GetValue(const std::string& section, const std::string& key,
                                            const std::string& attribute) const {
    return GetValue(GetNode(section), key, attribute);
}

void Dictionary::ResolveText(runtime::DTMContext& /*context*/, std::string& text, const std::string& section,
                             const std::string& attribute) const {
    const platform::xml::XmlNode sectionNode = GetNode(section);
    if (!sectionNode) {
        return;
    }
    text = ReplaceKeyReferences(text, [&](const std::string& key) -> std::optional<std::string> {
        const auto value = TryGetValue(sectionNode, key, attribute);
        return value ? std::optional(detail::XmlEscape(*value)) : std::nullopt;
    });
}

} // namespace platform::runtime
