// Dictionary: the instance's language dictionary, one XML file per language below the installation folder.
#pragma once

#include "platform/com/Variant.h"
#include "platform/runtime/RuntimeFwd.h"
#include "platform/xml/XmlDocument.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::runtime {

// Replaces every key reference "$(key)" of text by the text lookup gives for the key. A reference lookup
// has no text for, and an unclosed "$(", stay as they are; the search goes on after an inserted text, so
// inserted text is never scanned again.
std::string
ReplaceKeyReferences(std::string_view text,
                     const std::function<std::optional<std::string>(const std::string& key)>& lookup);

// The file of a dictionary name and language is "<install>/Dictionary/<name><lcid>.xml", for example
// "Dictionary/DTMDictionary1033.xml". Its document element holds one element per section
// ("parameters", "parameters_manu_spec", "keys", "units"); every child of a section is one entry, found
// by its attribute "key" (exact, case-sensitive), and carries the entry's texts as attributes:
//
//   <dictionary language="1033">
//     <parameters>
//       <entry key="PHYS/TAG_DESC" label="Tag" description="..." help="..." valueList="0:Off|1:On"/>
//     </parameters>
//     <parameters_manu_spec/>
//     <keys><entry key="k_saved" text="Saved"/></keys>
//     <units><entry key="unit_1001" text="°C"/></units>
//   </dictionary>
//
// A section that is missing is no error: its look-ups find no entry.
class Dictionary {
public:
    explicit Dictionary(runtime::DTMContext& context) : m_Context(context) {}
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    // The loaded document, or nothing before the first successful load.
    std::optional<platform::xml::XmlDocument> Document() const { return m_Document; }
    // The same member under its other name.
    std::optional<platform::xml::XmlDocument> LoadedDocument() const { return m_Document; }

    // Remembers the dictionary name and loads the file of the current language: the one last switched
    // to, else the GUI manager's language; when that file is missing, the one of its primary language
    // with sub-language 1, then English (1033). False (the previous document kept) when none loads.
    // The name must be a plain file-name stem: one that could leave the dictionary folder is refused.
    bool Load(runtime::DTMContext& context, const std::string& name);
    // Switches to a language: the file of exactly that id; for a bare primary id (below 1024) also the
    // one with sub-language 1 (9 finds 1033, 7 finds 1031). True when the file loads, or when that
    // language is already loaded. False, the current document kept, otherwise, also before any Load
    // (there is no name yet). The flag is accepted and has no effect.
    bool SetLanguage(int32_t languageId, bool flag = false);
    // The id whose file is loaded (0 before any).
    int32_t LanguageId() const { return m_LanguageId; }
    // The file name the dictionary would read for the name and language ("" for a name refused).
    std::string FilePath(const std::string& name, int32_t languageId) const;

    // The section node, or a null node (no document, no such section).
    platform::xml::XmlNode GetNode(const std::string& section) const;
    // The entry of the key in the section node, or a null node.
    platform::xml::XmlNode GetChildNode(const platform::xml::XmlNode& section, const std::string& key) const;
    // The attribute of the entry as a String variant ("" for an empty attribute), or Empty when there is
    // no such section, entry or attribute.
    platform::com::Variant GetValue(const std::string& section, const std::string& key,
                                    const std::string& attribute) const;
    platform::com::Variant GetValue(const platform::xml::XmlNode& section, const std::string& key,
                                    const std::string& attribute) const;
    // The same, as nullopt for "no entry" and the text otherwise.
    std::optional<std::string> TryGetValue(const std::string& section, const std::string& key,
                                           const std::string& attribute) const;
    std::optional<std::string> TryGetValue(const platform::xml::XmlNode& section, const std::string& key,
                                           const std::string& attribute) const;

    // Replaces every reference "$(key)" in the markup text by the attribute of the key's entry in the
    // section, escaped for XML (& < > " '), so a text with markup characters cannot break the document.
    // A reference whose entry or attribute is missing, and an unclosed "$(", stay as they are.
    void ResolveText(runtime::DTMContext& context, std::string& text, const std::string& section,
                     const std::string& attribute) const;

private:
    bool LoadFile(int32_t languageId);

    // The entries of one section of the loaded document by key (the first entry of a key wins, as a scan
    // would find it), built on first use; the element texts of a language switch look up every key once.
    const std::unordered_map<std::string, platform::xml::XmlNode>&
    SectionIndex(const platform::xml::XmlNode& section) const;

    runtime::DTMContext& m_Context;
    std::optional<platform::xml::XmlDocument> m_Document;
    std::string m_Name;
    int32_t m_LanguageId = 0;
    mutable std::unordered_map<std::string, std::unordered_map<std::string, platform::xml::XmlNode>> m_Index;
};

} // namespace platform::runtime
