// IDtmInformation: the DTM information document of an instance.
#pragma once

#include <string>

namespace platform::fdt {

class IDtmInformation {
public:
    virtual ~IDtmInformation() = default;

    // The DTM information document (DTMInformationSchema shape); allowed in every state.
    virtual std::string IDtmInformation_GetInformation() = 0;
};

} // namespace platform::fdt
