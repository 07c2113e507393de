// XmlHelper: attribute and element operations on FDT document nodes, with the variant-to-text rules.
#pragma once

#include "platform/com/Variant.h"
#include "platform/xml/XmlDocument.h"

#include <string>
#include <string_view>

namespace platform::runtime {

// The text forms follow the XML schema types of the FDT documents, independent of the user's locale:
// Boolean "true"/"false" (xs:boolean); integers in decimal; Single and Double in the shortest text that
// reads back as the same number, with "." ("1.1", "0.5", "1e+20"); Decimal with all its digits; Date as
// xs:dateTime "yyyy-mm-ddThh:mm:ss"; String as it is; a byte array as upper-case hex, two digits per
// byte ("01AB"); Empty and Null as "". Objects and arrays of variants raise Type mismatch (13).
class XmlHelper {
public:
    static std::string VariantToXmlText(const platform::com::Variant& value);

    // The attribute as a String variant, or Empty when the node lacks it (or is null).
    platform::com::Variant GetAttribute(std::string_view name, const platform::xml::XmlNode& node) const;
    // Sets the attribute to the value's text form. Invalid procedure call (5) when the node is no
    // element or the name is no XML name, so a document never silently lacks a value.
    void SetAttribute(std::string_view name, const platform::com::Variant& value,
                      platform::xml::XmlNode node) const;
    // The same, for qualified names such as "fdt:name" (matched as spelled).
    void SetAttribute2(std::string_view name, const platform::com::Variant& value,
                       platform::xml::XmlNode node) const;
    // Appends a new child element and answers it; Invalid procedure call (5) as for SetAttribute.
    platform::xml::XmlNode AppendElement(std::string_view name, platform::xml::XmlNode parent) const;
    // Parses the text into the document; false (with the document's parse error) when it is no XML.
    // A document with a DTD is refused (the DOM processes none).
    bool LoadXml(platform::xml::XmlDocument& document, std::string_view text) const;

    // The folder the runtime reads its own documents from (device-type list, function and documentation
    // templates). Backslashes are taken as "/"; "" until set.
    const std::string& DataPath() const { return m_DataPath; }
    void DataPath(const std::string& folder);
    // The file of a document of that plain name ("DTMFunctions" -> "<DataPath>/DTMFunctions.xml"); "" for
    // a name that could leave the folder (empty, a separator, "..", a control character) or no DataPath.
    std::string DataFile(const std::string& name) const;

private:
    std::string m_DataPath;
};

} // namespace platform::runtime
