// CommManager: the instance's communication manager (settings, retry and read-back requests of the model).
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <vector>

namespace platform::runtime {

// Sending over the frame's channel is added with the communication side; this part holds what the
// data model asks of it while it decodes responses.
class CommManager {
public:
    // One request the model queued (a read back after a write, for example).
    struct QueuedRequest {
        ElementPtr element;
        int32_t priority = 0;
        bool bRead = true;
        int32_t flags = 0;
    };

    explicit CommManager(runtime::DTMContext& context) : m_Context(context) {}
    CommManager(const CommManager&) = delete;
    CommManager& operator=(const CommManager&) = delete;

    // Two settings the model sets at every build (1 and 2); kept for the communication side.
    int32_t OptionA() const { return m_OptionA; }
    void OptionA(int32_t value) { m_OptionA = value; }
    int32_t OptionB() const { return m_OptionB; }
    void OptionB(int32_t value) { m_OptionB = value; }

    // Asks that the transaction whose response is being taken be sent again.
    void RetryTransaction() { ++m_RetryRequests; }
    // How many retries were asked for and not yet taken; TakeRetryRequest answers whether one was
    // pending and consumes it.
    int32_t RetryRequests() const { return m_RetryRequests; }
    bool TakeRetryRequest();

    // Queues a further transaction for the element (the model passes (element, 0, true, 0) to read an
    // element back after writing it). A null element is ignored.
    void AddRequest(const ElementPtr& element, int32_t priority, bool bRead, int32_t flags);
    const std::vector<QueuedRequest>& QueuedRequests() const { return m_Queued; }
    std::vector<QueuedRequest> TakeQueuedRequests();

private:
    [[maybe_unused]] runtime::DTMContext& m_Context;
    int32_t m_OptionA = 0;
    int32_t m_OptionB = 0;
    int32_t m_RetryRequests = 0;
    std::vector<QueuedRequest> m_Queued;
};

} // namespace platform::runtime
