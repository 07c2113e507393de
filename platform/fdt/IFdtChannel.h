// IFdtChannel: one process-data channel of a DTM, as the frame sees it.
#pragma once

#include <string>

namespace platform::fdt {

// Implemented by the DTM's channel objects. The frame may keep a channel after IDtmChannel_GetChannels
// has returned (shared ownership); a channel whose instance is gone answers "" / false.
class IFdtChannel {
public:
    virtual ~IFdtChannel() = default;

    // System tag of the instance, "/", and the channel id.
    virtual std::string IFdtChannel_GetChannelPath() = 0;
    // The channel parameter document (FDTProfibusDPChannelParameterSchema shape, see docs/REFERENCE.md).
    virtual std::string IFdtChannel_GetChannelParameters(const std::string& parameterPath,
                                                         const std::string& protocolId) = 0;
    // Takes over a channel parameter document from the frame; false when it is refused (unreadable,
    // another channel's, or no instance behind the channel), the channel then unchanged.
    virtual bool IFdtChannel_SetChannelParameters(const std::string& parameterPath,
                                                  const std::string& protocolId,
                                                  const std::string& xmlDocument) = 0;
};

} // namespace platform::fdt
