// InformationBuilder: the DTM information document of an instance.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <string>

namespace platform::runtime {

// Builds from the installed device-type list (XmlHelper data folder, "DTMInformation.xml") and the data
// model's DTM name, vendor, version, date and descriptor. See docs/REFERENCE.md "DTM information document".
class InformationBuilder {
public:
    // Raises file-not-found (53) when the device-type list cannot be read.
    std::string Build(DTMContext& context) const;
};

} // namespace platform::runtime
