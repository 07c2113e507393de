// DocumentHelpers: the runtime's shared pieces for the FDT documents it parses and builds (private to the
// runtime).
#pragma once

#include "platform/com/Variant.h"
#include "platform/runtime/RuntimeFwd.h"
#include "platform/xml/XmlDocument.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::runtime::detail {

constexpr const char* FdtDataTypesNamespace = "x-schema:FDTDataTypesSchema.xml";
constexpr int32_t errFileNotFound = 53;

// Parses a document from the frame: well-formed, no DTD, document element "FDT". Nothing otherwise.
std::optional<platform::xml::XmlDocument> ParseFrameDocument(std::string_view text);
// A new document with the root <FDT xmlns="x-schema:<schema>" xmlns:fdt="x-schema:FDTDataTypesSchema.xml">.
platform::xml::XmlDocument NewFdtDocument(const std::string& schema);
// The document text (declaration-free, as the node's markup).
std::string DocumentText(const platform::xml::XmlDocument& document);
// Loads one of the runtime's own documents from the XmlHelper data folder; Invalid procedure call (5) for
// a name that is no plain file name, file-not-found (53) when it cannot be read.
platform::xml::XmlDocument LoadDataDocument(DTMContext& context, const std::string& name, const char* source);

// A whole decimal number (optional "-", digits only, no blanks) within [minimum, maximum].
std::optional<int64_t> ParseDecimal(std::string_view text, int64_t minimum, int64_t maximum);
// "true"/"false" (also "1"/"0"), as xs:boolean.
std::optional<bool> ParseBoolean(std::string_view text);
// xs:dateTime "yyyy-mm-ddThh:mm:ss" or xs:date "yyyy-mm-dd" as a Date variant; "" gives Empty.
std::optional<platform::com::Variant> ParseDateTime(std::string_view text);

std::string XmlEscape(std::string_view text);
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);
// Resolves "$(key)" references in every attribute value below the node, from the dictionary section
// "keys" (attribute "text"); references without an entry stay.
void ResolveAttributeReferences(DTMContext& context, platform::xml::XmlNode node);

} // namespace platform::runtime::detail
