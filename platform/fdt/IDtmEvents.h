// IDtmEvents: the notifications a DTM instance sends to its frame.
#pragma once

#include <string>

namespace platform::fdt {

// Implemented by the frame, handed to the instance with its environment (normally by the container object
// that also implements IFdtContainer). The frame must not throw out of it, and must not destroy the
// instance inside a notification: reactions that release the instance are queued and run afterwards.
class IDtmEvents {
public:
    virtual ~IDtmEvents() = default;

    // The end of an upload (IDtmOnlineParameter_UploadRequest) or download that the frame started with
    // invokeId; success is false when any element failed, or the transfer was cancelled or never
    // reached the device. Sent exactly once per accepted request, from the event loop.
    virtual void IDtmEvents_OnUploadFinished(const std::string& systemTag, const std::string& invokeId,
                                             bool success) = 0;
    virtual void IDtmEvents_OnDownloadFinished(const std::string& systemTag, const std::string& invokeId,
                                               bool success) = 0;

    // The function list may have changed (user, online state): the frame reads IDtm_GetFunctions again.
    virtual void IDtmEvents_OnFunctionChanged(const std::string& systemTag) = 0;
    // Answers IDtm_PrepareToRelease: from now on the frame may release the instance. Sent inside that
    // call, so the frame must defer the release until the call has returned.
    virtual void IDtmEvents_OnPreparedToRelease(const std::string& systemTag) = 0;
    // Answers IDtm_PrepareToReleaseCommunication: the instance no longer uses its channel. Sent inside
    // the call when no communication was active, else later from the loop when the disconnect ended.
    virtual void IDtmEvents_OnPreparedToReleaseCommunication(const std::string& systemTag) = 0;
    // Parameters of the instance changed inside the DTM (parameterPath "" = the whole data set), so a
    // frame that shows or forwards them reads them again.
    virtual void IDtmEvents_OnParameterChanged(const std::string& systemTag,
                                               const std::string& parameterPath) = 0;
    // The frame prints the function that the function-call document names.
    virtual void IDtmEvents_PrintRequest(const std::string& systemTag, const std::string& functionCall) = 0;
    // A function invoked with IDtm_InvokeFunctionRequest under invokeId has finished.
    virtual void IDtmEvents_FunctionFinished(const std::string& invokeId, bool success) = 0;
};

} // namespace platform::fdt
