// IDtmDocumentation: the documentation document of a function of an instance.
#pragma once

#include <string>

namespace platform::fdt {

class IDtmDocumentation {
public:
    virtual ~IDtmDocumentation() = default;

    // The documentation (DTMDocumentationSchema shape) of the function the call names; "" when refused.
    virtual std::string IDtmDocumentation_GetDocumentation(const std::string& functionCall) = 0;
};

} // namespace platform::fdt
