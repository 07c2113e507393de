#include "platform/runtime/XmlHelper.h"
#include "platform/com/HexText.h"

#include "platform/com/ComError.h"

#include <cstdio>

namespace platform::runtime {

namespace {

constexpr const char* Source = "XmlHelper";

std::string DateTimeText(double serial) {
    const platform::com::DateParts parts = platform::com::SplitDate(serial);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", parts.year, parts.month, parts.day,
                  parts.hour, parts.minute, parts.second);
    return buffer;
}

void SetAttributeChecked(std::string_view name, const platform::com::Variant& value,
                         platform::xml::XmlNode& node) {
    const std::string text = XmlHelper::VariantToXmlText(value);
    if (!node.SetAttribute(name, text)) {
        throw platform::com::ComError(platform::com::errInvalidProcedureCall,
                                      "Cannot set the attribute \"" + std::string(name) + "\".", Source);
    }
}

} // namespace

std::string XmlHelper::VariantToXmlText(const platform::com::Variant& value) {
    using platform::com::VarType;
    switch (value.Type()) {
    case VarType::Empty:
    case VarType::Null:
        return {};
    case VarType::Boolean:
        return value.AsBoolean() ? "true" : "false";
    case VarType::String:
        return value.AsString();
    case VarType::Date:
        return DateTimeText(value.AsDate());
    case VarType::ByteArray:
        return platform::com::BytesToHexText(value.AsBytes());
    case VarType::Object:
    case VarType::Array:
        throw platform::com::ComError::TypeMismatch(Source);
    default:
        // Integers, Single, Double, Decimal, Byte: the invariant round-trip form.
        return platform::com::ToStorageText(value);
    }
}

platform::com::Variant XmlHelper::GetAttribute(std::string_view name,
                                               const platform::xml::XmlNode& node) const {
    auto text = node.GetAttribute(name);
    return text ? platform::com::Variant(std::move(*text)) : platform::com::Variant();
}

void XmlHelper::SetAttribute(std::string_view name, const platform::com::Variant& value,
                             platform::xml::XmlNode node) const {
    SetAttributeChecked(name, value, node);
}

void XmlHelper::SetAttribute2(std::string_view name, const platform::com::Variant& value,
                              platform::xml::XmlNode node) const {
    SetAttributeChecked(name, value, node);
}

platform::xml::XmlNode XmlHelper::AppendElement(std::string_view name, platform::xml::XmlNode parent) const {
    platform::xml::XmlNode child = parent.AppendElement(name);
    if (!child) {
        throw platform::com::ComError(platform::com::errInvalidProcedureCall,
                                      "Cannot append the element \"" + std::string(name) + "\".", Source);
    }
    return child;
}

void XmlHelper::DataPath(const std::string& folder) {
    m_DataPath = folder;
    for (char& c : m_DataPath) {
        if (c == '\\') {
            c = '/';
        }
    }
}

std::string XmlHelper::DataFile(const std::string& name) const {
    if (m_DataPath.empty() || name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\:") != std::string::npos) {
        return {};
    }
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) {
            return {};
        }
    }
    std::string path = m_DataPath;
    if (path.back() != '/') {
        path.push_back('/');
    }
    return path + name + ".xml";
}

bool XmlHelper::LoadXml(platform::xml::XmlDocument& document, std::string_view text) const {
    return document.LoadXml(text);
}

} // namespace platform::runtime
