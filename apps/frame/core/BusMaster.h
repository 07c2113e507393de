// BusMaster: the DPV1 class 2 master of the frame's channel, carrying one acyclic service at a time to the
// devices of a bus segment, with the bus timing on the loop's clock.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "apps/devsim/Dpv1Pdu.h"
#include "apps/frame/core/BusSegment.h"
#include "apps/frame/core/BusTiming.h"
#include "platform/loop/EventLoop.h"

namespace frame {

// The outcome of one service.
struct ServiceResult {
    enum class Kind {
        Initiated, // the device accepted the connection
        Read,      // data holds the bytes read
        Written,
        Refused, // a negative response: error holds the three DPV1 error bytes
        Aborted, // the device aborted the connection instead of answering
        Sent,    // an abort went out (aborts are not confirmed)
        Timeout, // no device answered at the address, or it gave no answer
        Garbled, // the answer did not decode, or did not belong to the request
    };
    Kind kind = Kind::Timeout;
    std::vector<uint8_t> data;
    devsim::Dpv1Error error;
    uint8_t maxLenDataUnit = 0;
};

// Figures of the services carried so far.
struct BusStatistics {
    int services = 0;
    int timeouts = 0;
    int64_t requestBytes = 0;  // DPV1 bytes of the requests
    int64_t responseBytes = 0; // DPV1 bytes of the answers
    int64_t serviceUs = 0;     // the modelled time of the answered services
    int64_t wireMinimumUs = 0; // the same bytes alone at the bit rate
};

// Services run in the order submitted; the device sees a request only on a later loop turn, and the
// completion always arrives through the loop, never inside Submit: on the next turn without timing, after
// the modelled service time with PA timing, after the response timeout when nothing answers. Timings below
// a millisecond are carried over to the next service, so a long run of services keeps the modelled total.
// Destroying the master drops the services not yet completed without calling their completions.
class BusMaster {
public:
    using Completion = std::function<void(const ServiceResult&)>;

    BusMaster(platform::loop::EventLoop& loop, std::shared_ptr<BusSegment> segment, BusTiming timing = {});
    ~BusMaster();
    BusMaster(const BusMaster&) = delete;
    BusMaster& operator=(const BusMaster&) = delete;

    void SetTiming(BusTiming timing) { m_Timing = timing; }
    const BusTiming& Timing() const { return m_Timing; }
    // How long the master waits for an answer; 1000 ms unless set.
    void SetResponseTimeoutMs(int32_t ms) { m_ResponseTimeoutMs = ms; }
    int32_t ResponseTimeoutMs() const { return m_ResponseTimeoutMs; }
    const std::shared_ptr<BusSegment>& Segment() const { return m_Segment; }

    // Queues one service to the device at the bus address, on the master's connection number `connection`.
    void Submit(uint8_t busAddress, uint32_t connection, devsim::Dpv1Request request, Completion done);
    // Services queued or running.
    std::size_t Pending() const { return m_Queue.size() + (m_Running ? 1 : 0); }

    const BusStatistics& Statistics() const { return m_Statistics; }
    void ResetStatistics() { m_Statistics = {}; }

private:
    struct Job {
        uint8_t busAddress;
        uint32_t connection;
        devsim::Dpv1Request request;
        Completion done;
    };

    void ScheduleStart();
    void StartNext();
    void Finish(Job job, ServiceResult result);
    ServiceResult Interpret(const devsim::Dpv1Request& request,
                            const std::optional<std::vector<uint8_t>>& answer);

    platform::loop::EventLoop& m_Loop;
    std::shared_ptr<BusSegment> m_Segment;
    BusTiming m_Timing;
    int32_t m_ResponseTimeoutMs = 1000;
    std::deque<Job> m_Queue;
    bool m_Running = false;
    bool m_StartPosted = false;
    int64_t m_CarryUs = 0;
    std::shared_ptr<platform::loop::Timer> m_Timer;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
    BusStatistics m_Statistics;
};

} // namespace frame
