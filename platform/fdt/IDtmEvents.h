// IDtmEvents: the notifications a DTM instance sends to its frame.
#pragma once

#include <string>

namespace platform::fdt {

// Implemented by the frame, handed to the instance with its environment. The DTM calls it from the event
// loop (never inside the frame's own request call); the frame must not throw out of it.
class IDtmEvents {
public:
    virtual ~IDtmEvents() = default;

    // The end of an upload (IDtmOnlineParameter_UploadRequest) or download that the frame started with
    // invokeId; success is false when any element failed, or the transfer was cancelled or never
    // reached the device. Sent exactly once per accepted request.
    virtual void IDtmEvents_OnUploadFinished(const std::string& systemTag, const std::string& invokeId,
                                             bool success) = 0;
    virtual void IDtmEvents_OnDownloadFinished(const std::string& systemTag, const std::string& invokeId,
                                               bool success) = 0;
};

} // namespace platform::fdt
