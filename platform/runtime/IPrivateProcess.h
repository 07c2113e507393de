// IPrivateProcess: the callback through which the runtime reports progress and completion of a process.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <string>

namespace platform::runtime {

// Implemented by whoever starts a runtime process (transfer, transaction group, disconnect). Calls
// always arrive from the event loop, never from inside the call that started the process.
class IPrivateProcess {
public:
    virtual ~IPrivateProcess() = default;

    virtual void IPrivateProcess_OnProcessProgress(const std::string& invokeId,
                                                   const platform::com::Variant& progress) = 0;
    // result: the process's outcome as the runtime reports it (most callers ignore it).
    virtual void IPrivateProcess_OnProcessFinished(const std::string& invokeId,
                                                   const platform::com::Variant& result) = 0;
};

} // namespace platform::runtime
