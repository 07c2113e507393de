#include "platform/fdt/FdtChannelCollection.h"

#include "platform/com/ComError.h"

namespace platform::fdt {

void FdtChannelCollection::Add(std::shared_ptr<IFdtChannel> channel) {
    if (!channel) {
        throw platform::com::ComError::InvalidProcedureCall("FdtChannelCollection");
    }
    m_Items.push_back(std::move(channel));
}

const std::shared_ptr<IFdtChannel>& FdtChannelCollection::Item(int32_t index) const {
    if (index < 1 || index > Count()) {
        throw platform::com::ComError(platform::com::errSubscriptOutOfRange, "Subscript out of range",
                                      "FdtChannelCollection");
    }
    return m_Items[static_cast<std::size_t>(index - 1)];
}

} // namespace platform::fdt
