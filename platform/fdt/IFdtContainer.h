// IFdtContainer: the frame's container of a DTM instance, which stores the instance on request.
#pragma once

#include <string>

namespace platform::fdt {

// Implemented by the frame and handed to the instance with IDtm_Environment. The same object normally
// also implements IDtmEvents (found by dynamic_cast); a container without it is refused by the DTM.
// The DTM holds it weakly: the frame owns its containers and the instances in them.
class IFdtContainer {
public:
    virtual ~IFdtContainer() = default;

    // The instance asks to be stored (its property bag written into the project). True when the frame
    // stored it. May be called inside any DTM call; the frame must not destroy the instance inside it.
    virtual bool IFdtContainer_SaveRequest(const std::string& systemTag) = 0;
};

} // namespace platform::fdt
