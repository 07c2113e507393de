#include "platform/xml/PropertyBagXml.h"
#include "platform/com/HexText.h"

#include "platform/com/Collection.h"
#include "platform/com/ComError.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform::xml {
namespace {

using platform::com::ComError;
using platform::com::DecimalValue;
using platform::com::PropertyBag;
using platform::com::Variant;
using platform::com::VarType;

constexpr const char* RootName = "PropertyBag";
constexpr const char* PropertyName = "Property";
constexpr const char* ItemName = "Item";
constexpr const char* FormatVersion = "1";

struct KindName {
    VarType type;
    const char* name;
};

constexpr KindName KindNames[] = {
    {VarType::Empty, "Empty"}, {VarType::Null, "Null"},       {VarType::Integer, "Integer"},
    {VarType::Long, "Long"},   {VarType::Single, "Single"},   {VarType::Double, "Double"},
    {VarType::Date, "Date"},   {VarType::String, "String"},   {VarType::Boolean, "Boolean"},
    {VarType::Byte, "Byte"},   {VarType::Decimal, "Decimal"}, {VarType::ByteArray, "ByteArray"},
    {VarType::Array, "Array"},
};

const char* NameOfKind(VarType type) {
    for (const KindName& kind : KindNames) {
        if (kind.type == type) {
            return kind.name;
        }
    }
    return nullptr; // Object: not storable
}

std::optional<VarType> KindOfName(std::string_view name) {
    for (const KindName& kind : KindNames) {
        if (name == kind.name) {
            return kind.type;
        }
    }
    return std::nullopt;
}

// ---- Texts -------------------------------------------------------------------------------------------

// True when the text can stand in an attribute and be read back byte for byte: valid UTF-8 (shortest
// forms, no surrogates) without the control characters that XML forbids or normalises to blanks.
bool IsAttributeSafe(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20) {
            return false;
        }
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        uint32_t codePoint = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            codePoint = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            codePoint = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        if (text.size() - i < static_cast<std::size_t>(length)) {
            return false;
        }
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
        const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
        // U+FFFE and U+FFFF are not XML characters.
        if (overlong || surrogate || codePoint > 0x10FFFF || codePoint == 0xFFFE || codePoint == 0xFFFF) {
            return false;
        }
        i += static_cast<std::size_t>(length);
    }
    return true;
}

std::string ToHex(const uint8_t* bytes, std::size_t count) {
    return platform::com::BytesToHexText(bytes, count);
}

std::optional<std::vector<uint8_t>> FromHex(std::string_view hex) {
    return platform::com::HexTextToBytes(hex);
}

template <class Int> std::string IntegerText(Int value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template <class Int> std::optional<Int> ParseInteger(std::string_view text) {
    Int value{};
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

template <class Float> std::string FloatText(Float value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template <class Float> std::optional<Float> ParseFloat(std::string_view text) {
    if (text == "NaN") {
        return std::numeric_limits<Float>::quiet_NaN();
    }
    if (text == "INF") {
        return std::numeric_limits<Float>::infinity();
    }
    if (text == "-INF") {
        return -std::numeric_limits<Float>::infinity();
    }
    // from_chars would also take "nan" and "inf" spelled otherwise; only the forms above are ours.
    if (text.empty() || !(text[0] == '-' || text[0] == '.' || (text[0] >= '0' && text[0] <= '9'))) {
        return std::nullopt;
    }
    Float value{};
    auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || std::isnan(value) ||
        std::isinf(value)) {
        return std::nullopt;
    }
    return value;
}

// ---- Saving ------------------------------------------------------------------------------------------

// Why a value cannot be stored; thrown inside the saver and turned into the caller's error form.
struct SaveFailure {
    std::string message;
};

void SetText(pugi::xml_node node, const char* plainName, const char* hexName, std::string_view text) {
    if (IsAttributeSafe(text)) {
        node.append_attribute(plainName).set_value(std::string(text).c_str());
    } else {
        node.append_attribute(hexName).set_value(
            ToHex(reinterpret_cast<const uint8_t*>(text.data()), text.size()).c_str());
    }
}

void SaveValue(pugi::xml_node node, const Variant& value, int depth, const std::string& propertyName) {
    const char* kind = NameOfKind(value.Type());
    if (kind == nullptr) {
        throw SaveFailure{"property \"" + propertyName +
                          "\" holds an object reference, which cannot be stored"};
    }
    node.append_attribute("type").set_value(kind);
    switch (value.Type()) {
    case VarType::Empty:
    case VarType::Null:
        break;
    case VarType::Integer:
        node.append_attribute("value").set_value(IntegerText(value.AsInteger()).c_str());
        break;
    case VarType::Long:
        node.append_attribute("value").set_value(IntegerText(value.AsLong()).c_str());
        break;
    case VarType::Byte:
        node.append_attribute("value").set_value(IntegerText(static_cast<int>(value.AsByte())).c_str());
        break;
    case VarType::Single:
        node.append_attribute("value").set_value(FloatText(value.AsSingle()).c_str());
        break;
    case VarType::Double:
        node.append_attribute("value").set_value(FloatText(value.AsDouble()).c_str());
        break;
    case VarType::Date:
        node.append_attribute("value").set_value(FloatText(value.AsDate()).c_str());
        break;
    case VarType::Boolean:
        node.append_attribute("value").set_value(value.AsBoolean() ? "True" : "False");
        break;
    case VarType::Decimal:
        node.append_attribute("value").set_value(value.AsDecimal().ToString('.').c_str());
        break;
    case VarType::String:
        SetText(node, "value", "hex", value.AsString());
        break;
    case VarType::ByteArray: {
        const auto& bytes = value.AsBytes();
        node.append_attribute("lbound").set_value(IntegerText(value.LBound()).c_str());
        node.append_attribute("value").set_value(ToHex(bytes.data(), bytes.size()).c_str());
        break;
    }
    case VarType::Array:
        if (depth >= MaxArrayNesting) {
            throw SaveFailure{"property \"" + propertyName + "\" holds arrays nested deeper than " +
                              IntegerText(MaxArrayNesting) + " levels"};
        }
        node.append_attribute("lbound").set_value(IntegerText(value.LBound()).c_str());
        for (const Variant& element : value.AsElements()) {
            SaveValue(node.append_child(ItemName), element, depth + 1, propertyName);
        }
        break;
    case VarType::Object:
        break; // rejected above
    }
}

std::string SaveOrThrow(const PropertyBag& bag) {
    pugi::xml_document document;
    auto declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("UTF-8");
    auto root = document.append_child(RootName);
    root.append_attribute("version").set_value(FormatVersion);
    for (const std::string& name : bag.Names()) {
        auto property = root.append_child(PropertyName);
        SetText(property, "name", "nameHex", name);
        SaveValue(property, bag.ReadProperty(name), 0, name);
    }
    std::ostringstream stream;
    document.save(stream, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    // pugixml writes a declaration only in its own short form, so ours is written as a node and the
    // automatic one is switched off above; the node is emitted in document order all the same.
    return stream.str();
}

// ---- Loading -----------------------------------------------------------------------------------------

struct LoadFailure {
    std::ptrdiff_t offset;
    std::string message;
};

std::string Position(std::string_view xml, std::ptrdiff_t offset) {
    if (offset < 0) {
        return {};
    }
    std::size_t end = std::min(static_cast<std::size_t>(offset), xml.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (xml[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart + 1) + ": ";
}

[[noreturn]] void Fail(pugi::xml_node node, std::string message) {
    throw LoadFailure{node.offset_debug(), std::move(message)};
}

// The text of a plain attribute or of its hex twin; exactly one of the two must be present.
std::optional<std::string> ReadText(pugi::xml_node node, const char* plainName, const char* hexName) {
    auto plain = node.attribute(plainName);
    auto hex = node.attribute(hexName);
    if (plain && hex) {
        Fail(node, std::string("both \"") + plainName + "\" and \"" + hexName + "\" are given");
    }
    if (plain) {
        return std::string(plain.value());
    }
    if (hex) {
        auto bytes = FromHex(hex.value());
        if (!bytes) {
            Fail(node, std::string("\"") + hexName + "\" is not a hex text");
        }
        return std::string(bytes->begin(), bytes->end());
    }
    return std::nullopt;
}

std::string RequiredAttribute(pugi::xml_node node, const char* name) {
    auto attribute = node.attribute(name);
    if (!attribute) {
        Fail(node, std::string("attribute \"") + name + "\" is missing");
    }
    return attribute.value();
}

template <class T>
T Parsed(pugi::xml_node node, const std::optional<T>& value, const std::string& text, const char* kind) {
    if (!value) {
        Fail(node, "\"" + text + "\" is not a valid " + kind + " value");
    }
    return *value;
}

// Rejects content other than elements: the form has no text, and text found there would be lost.
void CheckNoText(pugi::xml_node node) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            Fail(child, "unexpected text");
        }
    }
}

Variant LoadValue(pugi::xml_node node, int depth) {
    const std::string typeName = RequiredAttribute(node, "type");
    const auto type = KindOfName(typeName);
    if (!type) {
        Fail(node, "unknown type \"" + typeName + "\"");
    }
    CheckNoText(node);
    if (*type != VarType::Array && node.first_child()) {
        Fail(node.first_child(), "a " + typeName + " value has no child elements");
    }
    auto text = [&] { return RequiredAttribute(node, "value"); };
    auto lowerBound = [&] {
        const std::string bound = RequiredAttribute(node, "lbound");
        return Parsed(node, ParseInteger<int32_t>(bound), bound, "lower bound");
    };
    // The upper bound lbound + count - 1 must be a Long as well.
    auto checkLength = [&](int32_t bound, std::size_t count) {
        if (count > 0 && static_cast<int64_t>(bound) + static_cast<int64_t>(count) - 1 >
                             std::numeric_limits<int32_t>::max()) {
            Fail(node, "the array's upper bound exceeds the Long range");
        }
    };

    switch (*type) {
    case VarType::Empty:
        return Variant();
    case VarType::Null:
        return Variant::Null();
    case VarType::Integer: {
        const std::string t = text();
        return Variant::Integer(Parsed(node, ParseInteger<int16_t>(t), t, "Integer"));
    }
    case VarType::Long: {
        const std::string t = text();
        return Variant::Long(Parsed(node, ParseInteger<int32_t>(t), t, "Long"));
    }
    case VarType::Byte: {
        const std::string t = text();
        return Variant::Byte(Parsed(node, ParseInteger<uint8_t>(t), t, "Byte"));
    }
    case VarType::Single: {
        const std::string t = text();
        return Variant::Single(Parsed(node, ParseFloat<float>(t), t, "Single"));
    }
    case VarType::Double: {
        const std::string t = text();
        return Variant::Double(Parsed(node, ParseFloat<double>(t), t, "Double"));
    }
    case VarType::Date: {
        const std::string t = text();
        return Variant::Date(Parsed(node, ParseFloat<double>(t), t, "Date"));
    }
    case VarType::Boolean: {
        const std::string t = text();
        if (t != "True" && t != "False") {
            Fail(node, "\"" + t + "\" is not a valid Boolean value");
        }
        return Variant::Boolean(t == "True");
    }
    case VarType::Decimal: {
        const std::string t = text();
        // A text outside the Decimal range reads as no value, like any other unreadable text.
        const auto parse = [&t]() -> std::optional<DecimalValue> {
            try {
                return DecimalValue::Parse(t, '.');
            } catch (const ComError&) {
                return std::nullopt;
            }
        };
        return Variant::Decimal(Parsed(node, parse(), t, "Decimal"));
    }
    case VarType::String: {
        auto value = ReadText(node, "value", "hex");
        if (!value) {
            Fail(node, "attribute \"value\" is missing");
        }
        return Variant::String(std::move(*value));
    }
    case VarType::ByteArray: {
        const int32_t bound = lowerBound();
        const std::string t = text();
        auto bytes = FromHex(t);
        if (!bytes) {
            Fail(node, "the value of a ByteArray is not a hex text");
        }
        checkLength(bound, bytes->size());
        return Variant::ByteArray(std::move(*bytes), bound);
    }
    case VarType::Array: {
        if (depth >= MaxArrayNesting) {
            Fail(node, "arrays are nested deeper than " + IntegerText(MaxArrayNesting) + " levels");
        }
        const int32_t bound = lowerBound();
        std::vector<Variant> elements;
        for (pugi::xml_node child : node.children()) {
            if (std::string_view(child.name()) != ItemName) {
                Fail(child, std::string("unexpected element \"") + child.name() + "\" in an Array");
            }
            elements.push_back(LoadValue(child, depth + 1));
        }
        checkLength(bound, elements.size());
        return Variant::Array(std::move(elements), bound);
    }
    case VarType::Object:
        break;
    }
    Fail(node, "unknown type \"" + typeName + "\"");
}

PropertyBag LoadOrThrow(std::string_view xml) {
    pugi::xml_document document;
    // The default options: no DOCTYPE content, no entity declarations, only the five predefined
    // entities and character references are expanded.
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        throw LoadFailure{parsed.offset, parsed.description()};
    }
    pugi::xml_node root;
    for (pugi::xml_node child : document.children()) {
        if (child.type() == pugi::node_element) {
            if (root) {
                Fail(child, "more than one document element");
            }
            root = child;
        } else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            Fail(child, "text outside the document element");
        }
    }
    if (!root || std::string_view(root.name()) != RootName) {
        throw LoadFailure{root ? root.offset_debug() : 0, "the document element is not <PropertyBag>"};
    }
    if (auto version = root.attribute("version");
        version && std::string_view(version.value()) != FormatVersion) {
        Fail(root, std::string("unsupported version \"") + version.value() + "\"");
    }
    CheckNoText(root);

    PropertyBag bag;
    for (pugi::xml_node property : root.children()) {
        if (std::string_view(property.name()) != PropertyName) {
            Fail(property, std::string("unexpected element \"") + property.name() + "\"");
        }
        auto name = ReadText(property, "name", "nameHex");
        if (!name) {
            Fail(property, "attribute \"name\" is missing");
        }
        if (bag.Contains(*name)) {
            Fail(property, "the property \"" + *name + "\" is given twice");
        }
        bag.WriteProperty(*name, LoadValue(property, 0));
    }
    return bag;
}

} // namespace

bool SavePropertyBag(const PropertyBag& bag, std::string& xml, std::string* error) {
    try {
        xml = SaveOrThrow(bag);
        return true;
    } catch (const SaveFailure& failure) {
        if (error) {
            *error = failure.message;
        }
        return false;
    }
}

std::string SavePropertyBag(const PropertyBag& bag) {
    try {
        return SaveOrThrow(bag);
    } catch (const SaveFailure& failure) {
        throw ComError(errCantStoreValue, "Illegal parameter: " + failure.message, "PropertyBagXml");
    }
}

bool LoadPropertyBag(std::string_view xml, PropertyBag& out, std::string* error) {
    try {
        PropertyBag loaded = LoadOrThrow(xml);
        out = std::move(loaded);
        return true;
    } catch (const LoadFailure& failure) {
        if (error) {
            *error = Position(xml, failure.offset) + failure.message;
        }
        return false;
    } catch (const ComError& failure) {
        // A value the Variant itself refuses; reported like any other malformed content.
        if (error) {
            *error = failure.Description();
        }
        return false;
    }
}

} // namespace platform::xml
