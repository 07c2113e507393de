// DocumentationBuilder: the documentation document of a function, from a template and the marked elements.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <string>

namespace platform::runtime {

// The template (XmlHelper data folder, "<name>.xml", normally "DTMDoc") is copied; into its first
// "ParameterSet" element the builder appends one fdt:DtmVariable per element, in container order, whose
// ElementMode holds a bit of mask (none for mask 0), filled by the element's WriteToDocVariable. Texts
// "%systemTag%", "%dtmName%", "%deviceTypeName%" and "%title%" in attribute values become the system tag,
// the model's DTM name, the device type name and the title argument; "$(key)" references are resolved
// from the dictionary section "keys". The builder reads ElementMode only: it gives no bit a meaning of
// its own. See docs/REFERENCE.md "Documentation document".
class DocumentationBuilder {
public:
    // Raises file-not-found (53) for a template that cannot be read or has no ParameterSet element,
    // Invalid procedure call (5) for a template name that is no plain file name.
    std::string Build(DTMContext& context, const std::string& templateName, int32_t mask,
                      const std::string& title) const;
};

} // namespace platform::runtime
