// IDtmActiveXInformation: which view control serves a function of an instance.
#pragma once

#include <string>

namespace platform::fdt {

class IDtmActiveXInformation {
public:
    virtual ~IDtmActiveXInformation() = default;

    // The class id text (with braces) of the view of the function the call names; "" when none.
    virtual std::string IDtmActiveXInformation_GetActiveXGuid(const std::string& functionCall) = 0;
    // The ProgID of that view; "" when none.
    virtual std::string IDtmActiveXInformation_GetActiveXProgId(const std::string& functionCall) = 0;
};

} // namespace platform::fdt
