// FdtChannelCollection: the channels a DTM instance hands to the frame.
#pragma once

#include "platform/fdt/IFdtChannel.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::fdt {

// The channels handed to the frame (IDtmChannel_GetChannels): items counted from 1, in the instance's
// channel order. A snapshot: later changes of the instance's channel list do not change it, but the items
// are the instance's own channel objects.
class FdtChannelCollection {
public:
    void Add(std::shared_ptr<IFdtChannel> channel);
    int32_t Count() const { return static_cast<int32_t>(m_Items.size()); }
    // Raises Subscript out of range (9) outside 1..Count.
    const std::shared_ptr<IFdtChannel>& Item(int32_t index) const;

    auto begin() const { return m_Items.begin(); }
    auto end() const { return m_Items.end(); }

private:
    std::vector<std::shared_ptr<IFdtChannel>> m_Items;
};

} // namespace platform::fdt
