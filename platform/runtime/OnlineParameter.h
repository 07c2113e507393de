// OnlineParameter: the instance's online-parameter processes (upload, download, single transfers).
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::runtime {

// TransferState bits: the model tests "= 1" (an upload takes the read values as working values), the
// parameter link "And 3" (any transfer running).
constexpr int32_t tsIdle = 0;
constexpr int32_t tsUpload = 1;
constexpr int32_t tsDownload = 2;

// Every process started here (a true answer) ends with exactly one notification from the event loop,
// also when it fails or is cancelled: IDtmEvents OnUploadFinished / OnDownloadFinished for the frame's
// requests, IPrivateProcess_OnProcessFinished(invokeId, Boolean success) for the others. Sinks are held
// weakly. Only one upload or download (frame request or StartTransfer) runs at a time.
class OnlineParameter {
public:
    explicit OnlineParameter(runtime::DTMContext& context);
    OnlineParameter(const OnlineParameter&) = delete;
    OnlineParameter& operator=(const OnlineParameter&) = delete;
    ~OnlineParameter();

    // tsUpload while an upload runs, tsDownload while a download runs, tsIdle otherwise.
    int32_t TransferState() const { return m_TransferState; }
    void TransferState(int32_t value) { m_TransferState = value; }

    // The frame's requests: read (write) every element below path ("" = all) whose IsUploadParam
    // (IsDownloadParam) answers true; the end goes to the context's DTMEvents with the system tag. False
    // when another transfer runs, the invoke id is empty, or there is no channel.
    bool UploadRequest(const std::string& invokeId, const std::string& path);
    bool DownloadRequest(const std::string& invokeId, const std::string& path);
    // Cancels the frame's transfer with that id (reported as failed); false when none runs.
    bool CancelAction(const std::string& invokeId);

    // Reads (bDownload false) or writes the elements below path ("" = all) whose flags carry a bit of
    // statusMask; the mask bits are cleared on each element when its response arrives (an element whose
    // request got no response keeps them). A mask of 0 selects by IsUploadParam / IsDownloadParam.
    // reserved1 and reserved2 are passed as 0 by every caller and not used. False when another
    // transfer runs or there is no channel.
    bool StartTransfer(const std::string& invokeId, const std::string& path, bool bDownload,
                       int32_t statusMask, int32_t reserved1, int32_t reserved2,
                       const std::shared_ptr<IPrivateProcess>& sink);
    // Writes the named device-command element (IsDeviceCommand) under the invoke id; the model asks for
    // the read back. False for an unknown element, one that is no device command, or no channel.
    bool StartParameterTransfer(const std::string& invokeId, const std::string& name,
                                const std::shared_ptr<IPrivateProcess>& sink);
    // Cancels the StartTransfer or StartParameterTransfer process with that invoke id; its completion
    // still arrives (failed). False when none runs.
    bool CancelTransfer(const std::string& invokeId);

private:
    struct Running;
    bool Start(const std::string& invokeId, std::vector<ElementPtr> elements, bool bWrite, int32_t clearMask,
               int32_t transferState, bool frameRequest, const std::shared_ptr<IPrivateProcess>& sink);
    std::vector<ElementPtr> Select(const std::string& path, bool bDownload, int32_t statusMask);

    runtime::DTMContext& m_Context;
    int32_t m_TransferState = tsIdle;
    std::vector<std::shared_ptr<Running>> m_Running;
    std::shared_ptr<int> m_Token = std::make_shared<int>(0);
};

} // namespace platform::runtime
