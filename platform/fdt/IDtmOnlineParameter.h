// IDtmOnlineParameter: upload and download of an instance's parameters through its channel.
#pragma once

#include <string>

namespace platform::fdt {

class IDtmOnlineParameter {
public:
    virtual ~IDtmOnlineParameter() = default;

    // Each answers true when the request was accepted; the end follows as IDtmEvents_OnUploadFinished /
    // IDtmEvents_OnDownloadFinished with the same invoke id.
    virtual bool IDtmOnlineParameter_CancelAction(const std::string& invokeId) = 0;
    virtual bool IDtmOnlineParameter_DownloadRequest(const std::string& invokeId,
                                                     const std::string& parameterPath) = 0;
    virtual bool IDtmOnlineParameter_UploadRequest(const std::string& invokeId,
                                                   const std::string& parameterPath) = 0;
};

} // namespace platform::fdt
