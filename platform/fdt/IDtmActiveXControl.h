// IDtmActiveXControl: the FDT interface through which the frame (or a hosting view) binds a view control
// to a DTM instance and releases it again.
#pragma once

#include <memory>
#include <string>

namespace platform::fdt {

class IDtm;

// Implemented by every view control. Both calls answer; neither throws into the caller.
class IDtmActiveXControl {
public:
    virtual ~IDtmActiveXControl() = default;

    // Binds the view to `dtm` under `invokeId` for the function the call text names; false when the view
    // refuses (an empty invoke id or no DTM), and then nothing is bound.
    virtual bool IDtmActiveXControl_Init(const std::string& invokeId, const std::string& functionCall,
                                         const std::shared_ptr<IDtm>& dtm) = 0;
    // Releases the binding; false when the view refuses to close now (it then stays bound).
    virtual bool IDtmActiveXControl_PrepareToRelease() = 0;
};

} // namespace platform::fdt
