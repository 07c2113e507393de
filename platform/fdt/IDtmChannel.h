// IDtmChannel: the process-data channels an instance offers to the frame.
#pragma once

#include "platform/fdt/FdtChannelCollection.h"

#include <memory>

namespace platform::fdt {

class IDtmChannel {
public:
    virtual ~IDtmChannel() = default;

    // The instance's channels; never null (an instance without channels answers an empty collection).
    virtual std::shared_ptr<FdtChannelCollection> IDtmChannel_GetChannels() = 0;
};

} // namespace platform::fdt
