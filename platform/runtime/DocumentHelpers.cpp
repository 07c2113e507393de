#include "platform/runtime/DocumentHelpers.h"

#include "platform/com/ComError.h"
#include "platform/runtime/DTMContext.h"

#include <charconv>

namespace platform::runtime::detail {

std::optional<platform::xml::XmlDocument> ParseFrameDocument(std::string_view text) {
    platform::xml::XmlDocument document;
    if (!document.LoadXml(text)) {
        return std::nullopt;
    }
    const platform::xml::XmlNode root = document.DocumentElement();
    if (!root || root.NodeName() != "FDT") {
        return std::nullopt;
    }
    return document;
}

platform::xml::XmlDocument NewFdtDocument(const std::string& schema) {
    platform::xml::XmlDocument document;
    platform::xml::XmlNode root = document.AppendChild(document.CreateElement("FDT"));
    root.SetAttribute("xmlns", "x-schema:" + schema);
    root.SetAttribute("xmlns:fdt", FdtDataTypesNamespace);
    return document;
}

std::string DocumentText(const platform::xml::XmlDocument& document) {
    return document.DocumentElement().Xml();
}

platform::xml::XmlDocument LoadDataDocument(DTMContext& context, const std::string& name,
                                            const char* source) {
    const std::string path = context.XmlHelper().DataFile(name);
    if (path.empty()) {
        throw platform::com::ComError(platform::com::errInvalidProcedureCall,
                                      "\"" + name + "\" is no document name of the data folder.", source);
    }
    platform::xml::XmlDocument document;
    if (!document.Load(path) || !document.DocumentElement()) {
        throw platform::com::ComError(
            errFileNotFound, "Cannot read \"" + path + "\": " + document.ParseError().reason, source);
    }
    return document;
}

std::optional<int64_t> ParseDecimal(std::string_view text, int64_t minimum, int64_t maximum) {
    if (text.empty() || text.size() > 20) {
        return std::nullopt;
    }
    int64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+') {
        return std::nullopt;
    }
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || value < minimum || value > maximum) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> ParseBoolean(std::string_view text) {
    if (text == "true" || text == "1") {
        return true;
    }
    if (text == "false" || text == "0") {
        return false;
    }
    return std::nullopt;
}

std::optional<platform::com::Variant> ParseDateTime(std::string_view text) {
    if (text.empty()) {
        return platform::com::Variant();
    }
    auto field = [&](std::size_t position, std::size_t length) -> std::optional<int> {
        if (position + length > text.size()) {
            return std::nullopt;
        }
        auto value = ParseDecimal(text.substr(position, length), 0, 9999);
        if (!value || text[position] == '-') {
            return std::nullopt;
        }
        return static_cast<int>(*value);
    };
    platform::com::DateParts parts;
    const bool dateOnly = text.size() == 10;
    if (!(dateOnly || text.size() == 19) || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    auto year = field(0, 4), month = field(5, 2), day = field(8, 2);
    if (!year || !month || !day) {
        return std::nullopt;
    }
    parts.year = *year;
    parts.month = *month;
    parts.day = *day;
    parts.hour = parts.minute = parts.second = 0;
    if (!dateOnly) {
        if (text[10] != 'T' || text[13] != ':' || text[16] != ':') {
            return std::nullopt;
        }
        auto hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
        if (!hour || !minute || !second) {
            return std::nullopt;
        }
        parts.hour = *hour;
        parts.minute = *minute;
        parts.second = *second;
    }
    try {
        return platform::com::Variant::Date(platform::com::MakeDate(parts));
    } catch (const platform::com::ComError&) {
        return std::nullopt;
    }
}

std::string XmlEscape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        default:
            escaped.push_back(c);
        }
    }
    return escaped;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) {
        return;
    }
    std::size_t position = 0;
    while ((position = text.find(from, position)) != std::string::npos) {
        text.replace(position, from.size(), to);
        position += to.size();
    }
}

namespace {

// The "$(key)" references of a plain text replaced by their texts (no escaping: attribute values are
// escaped by the writer).
std::string ResolvePlain(const Dictionary& dictionary, const std::string& text) {
    return ReplaceKeyReferences(
        text, [&](const std::string& key) { return dictionary.TryGetValue("keys", key, "text"); });
}

} // namespace

void ResolveAttributeReferences(DTMContext& context, platform::xml::XmlNode node) {
    if (node.NodeType() != platform::xml::XmlNodeType::Element) {
        return;
    }
    for (const platform::xml::XmlNode& attribute : node.Attributes()) {
        const std::string value = attribute.Text();
        if (value.find("$(") != std::string::npos) {
            node.SetAttribute(attribute.NodeName(), ResolvePlain(context.Dictionary(), value));
        }
    }
    for (const platform::xml::XmlNode& child : node.ChildNodes()) {
        ResolveAttributeReferences(context, child);
    }
}

} // namespace platform::runtime::detail
