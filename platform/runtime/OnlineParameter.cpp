#include "platform/runtime/OnlineParameter.h"

namespace platform::runtime {

bool OnlineParameter::StartParameterTransfer(const std::string& /*invokeId*/, const std::string& /*name*/,
                                             const std::shared_ptr<IPrivateProcess>& /*sink*/) {
    // No communication channel exists yet, so no transfer can start; the caller shows its
    // "not connected" message.
    return false;
}

bool OnlineParameter::CancelTransfer(const std::string& /*invokeId*/) {
    return false;
}

} // namespace platform::runtime
