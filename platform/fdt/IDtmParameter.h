// IDtmParameter: the parameter document of an instance, in both directions.
#pragma once

#include <string>

namespace platform::fdt {

class IDtmParameter {
public:
    virtual ~IDtmParameter() = default;

    // The parameters below parameterPath ("" = all) as a DTMParameterSchema document.
    virtual std::string IDtmParameter_GetParameters(const std::string& parameterPath) = 0;
    // Applies a parameter document; false when it is refused, and then nothing has changed.
    virtual bool IDtmParameter_SetParameters(const std::string& parameterPath,
                                             const std::string& xmlDocument) = 0;
};

} // namespace platform::fdt
