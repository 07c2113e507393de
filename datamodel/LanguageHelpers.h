// LanguageHelpers: dictionary texts by key with arguments and key references, value-list texts of an
// element's value, and the language-id arithmetic.
#pragma once

#include "platform/com/Variant.h"
#include "platform/runtime/RuntimeFwd.h"
#include "platform/xml/XmlNode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace datamodel {

class clsDataElement;

// The "text" of key in the dictionary section "keys". A key the dictionary lacks gives the key itself,
// untouched (no argument filled in, no reference expanded); a key whose text is empty gives "". Otherwise
// "%1", "%2", "%3" are replaced by the text forms of the arguments given, one after the other over the whole
// text (a placeholder without argument stays), and then the key references "$(key)" are expanded.
std::string GetLangText(platform::runtime::DTMContext& context, std::string_view key,
                        const std::optional<platform::com::Variant>& p1 = std::nullopt,
                        const std::optional<platform::com::Variant>& p2 = std::nullopt,
                        const std::optional<platform::com::Variant>& p3 = std::nullopt);

// Text with every "$(key)" replaced by the attribute of that key's entry in node, in one left-to-right pass:
// inserted text is not scanned again, a reference without such an entry stays, and everything from an
// unterminated "$(" on is left as it is. A null node expands nothing.
std::string ResolveRefs(std::string_view text, platform::runtime::DTMContext& context,
                        const platform::xml::XmlNode& node, const std::string& attribute);
// ResolveRefs with the attribute "text".
std::string ResolveTextRefs(std::string_view text, platform::runtime::DTMContext& context,
                            const platform::xml::XmlNode& node);

// The text of the value-list entry whose number equals the element's transient value (rounded half to
// even; Empty counts as 0). "" for an empty list, a value that is not numeric or lies outside 32 bits, or
// no matching entry. Entries without ":" or whose number is no whole number are skipped; only the first
// ":" separates number and text.
std::string GetEnumText(const clsDataElement& element);

// The primary language of a language id: its low 10 bits.
int16_t PrimaryLangId(int32_t languageId);
// sub-language * 1024 + primary language + sort id * 65536.
int32_t MakeLcid(int16_t primaryLanguage, int16_t subLanguage, int16_t sortId);

} // namespace datamodel
