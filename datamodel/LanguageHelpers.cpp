#include "datamodel/LanguageHelpers.h"

#include "datamodel/clsDataElement.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/Dictionary.h"

#include <cmath>
#include <limits>

namespace datamodel {
namespace {

using platform::com::Variant;

void ReplaceAll(std::string& text, std::string_view find, std::string_view replaceWith) {
    std::size_t position = 0;
    while ((position = text.find(find, position)) != std::string::npos) {
        text.replace(position, find.size(), replaceWith);
        position += replaceWith.size();
    }
}

// The whole number an entry key stands for, or nothing when the key is no whole 32-bit number.
std::optional<int32_t> WholeNumber(std::string_view key) {
    const Variant text = Variant::String(std::string(key));
    if (key.empty() || !platform::com::IsNumeric(text)) {
        return std::nullopt;
    }
    const double value = platform::com::CDbl(text);
    if (value != std::floor(value) || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

} // namespace

std::string GetLangText(platform::runtime::DTMContext& context, std::string_view key,
                        const std::optional<Variant>& p1, const std::optional<Variant>& p2,
                        const std::optional<Variant>& p3) {
    auto& dictionary = context.Dictionary();
    const std::optional<std::string> found = dictionary.TryGetValue("keys", std::string(key), "text");
    if (!found) {
        return std::string(key);
    }
    std::string text = *found;
    const std::optional<Variant>* arguments[] = {&p1, &p2, &p3};
    const char* placeholders[] = {"%1", "%2", "%3"};
    for (int i = 0; i < 3; ++i) {
        if (*arguments[i]) {
            ReplaceAll(text, placeholders[i], platform::com::CStr(**arguments[i]));
        }
    }
    return ResolveTextRefs(text, context, dictionary.GetNode("keys"));
}

std::string ResolveRefs(std::string_view text, platform::runtime::DTMContext& context,
                        const platform::xml::XmlNode& node, const std::string& attribute) {
    std::string result(text);
    if (node.IsNull()) {
        return result;
    }
    const auto& dictionary = context.Dictionary();
    return platform::runtime::ReplaceKeyReferences(
        result, [&](const std::string& key) { return dictionary.TryGetValue(node, key, attribute); });
}

std::string ResolveTextRefs(std::string_view text, platform::runtime::DTMContext& context,
                            const platform::xml::XmlNode& node) {
    return ResolveRefs(text, context, node, "text");
}

std::string GetEnumText(const clsDataElement& element) {
    if (element.ValueList.empty() || !platform::com::IsNumeric(element.TransientValue)) {
        return {};
    }
    const double number = platform::com::CDbl(element.TransientValue);
    // Value-list numbers are 32-bit: a value outside that range has no entry.
    if (!(number >= std::numeric_limits<int32_t>::min() - 0.5 &&
          number < std::numeric_limits<int32_t>::max() + 0.5)) {
        return {};
    }
    const int32_t value = platform::com::CLng(element.TransientValue);
    std::string_view list = element.ValueList;
    while (!list.empty()) {
        const std::size_t bar = list.find('|');
        const std::string_view entry = list.substr(0, bar);
        list = bar == std::string_view::npos ? std::string_view{} : list.substr(bar + 1);
        const std::size_t colon = entry.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const auto key = WholeNumber(entry.substr(0, colon));
        if (key && *key == value) {
            return std::string(entry.substr(colon + 1));
        }
    }
    return {};
}

int16_t PrimaryLangId(int32_t languageId) {
    return static_cast<int16_t>(languageId % 1024);
}

int32_t MakeLcid(int16_t primaryLanguage, int16_t subLanguage, int16_t sortId) {
    return subLanguage * 1024 + primaryLanguage + sortId * 65536;
}

} // namespace datamodel
