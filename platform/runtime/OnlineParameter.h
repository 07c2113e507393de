// OnlineParameter: the instance's online-parameter processes (upload, download, single transfers).
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::runtime {

// TransferState bits: the model tests "= 1" (an upload takes the read values as working values), the
// parameter link "And 3" (any transfer running).
constexpr int32_t tsIdle = 0;
constexpr int32_t tsUpload = 1;
constexpr int32_t tsDownload = 2;

class OnlineParameter {
public:
    explicit OnlineParameter(runtime::DTMContext& context) : m_Context(context) {}
    OnlineParameter(const OnlineParameter&) = delete;
    OnlineParameter& operator=(const OnlineParameter&) = delete;

    int32_t TransferState() const { return m_TransferState; }
    void TransferState(int32_t value) { m_TransferState = value; }

    // Starts writing the named element to the device under the invoke id; completion reaches the sink
    // later. False when the transfer cannot start. Without a communication channel (this build) it
    // never starts.
    bool StartParameterTransfer(const std::string& invokeId, const std::string& name,
                                const std::shared_ptr<IPrivateProcess>& sink);
    // Cancels the transfer with that invoke id; false when none runs.
    bool CancelTransfer(const std::string& invokeId);

private:
    [[maybe_unused]] runtime::DTMContext& m_Context;
    int32_t m_TransferState = tsIdle;
};

} // namespace platform::runtime
