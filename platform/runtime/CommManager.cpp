#include "platform/runtime/CommManager.h"

#include <utility>

namespace platform::runtime {

bool CommManager::TakeRetryRequest() {
    if (m_RetryRequests == 0) {
        return false;
    }
    --m_RetryRequests;
    return true;
}

void CommManager::AddRequest(const ElementPtr& element, int32_t priority, bool bRead, int32_t flags) {
    if (!element) {
        return;
    }
    m_Queued.push_back(QueuedRequest{element, priority, bRead, flags});
}

std::vector<CommManager::QueuedRequest> CommManager::TakeQueuedRequests() {
    return std::exchange(m_Queued, {});
}

} // namespace platform::runtime
