#include "apps/frame/core/BusMaster.h"

#include <utility>

namespace frame {

using devsim::Dpv1Request;
using Kind = ServiceResult::Kind;

BusMaster::BusMaster(platform::loop::EventLoop& loop, std::shared_ptr<BusSegment> segment, BusTiming timing)
    : m_Loop(loop), m_Segment(segment ? std::move(segment) : std::make_shared<BusSegment>()),
      m_Timing(timing) {}

BusMaster::~BusMaster() {
    *m_Alive = false;
    if (m_Timer) {
        m_Timer->SetEnabled(false);
    }
}

void BusMaster::Submit(uint8_t busAddress, uint32_t connection, Dpv1Request request, Completion done) {
    m_Queue.push_back(Job{busAddress, connection, std::move(request), std::move(done)});
    ScheduleStart();
}

void BusMaster::ScheduleStart() {
    if (m_Running || m_StartPosted || m_Queue.empty()) {
        return;
    }
    m_StartPosted = true;
    m_Loop.Post([this, alive = std::weak_ptr<bool>(m_Alive)] {
        if (alive.expired()) {
            return;
        }
        m_StartPosted = false;
        StartNext();
    });
}

void BusMaster::StartNext() {
    if (m_Running || m_Queue.empty()) {
        return;
    }
    m_Running = true;
    Job job = std::move(m_Queue.front());
    m_Queue.pop_front();

    std::vector<uint8_t> pdu = devsim::EncodeRequest(job.request);
    auto device = m_Segment->DeviceAt(job.busAddress);
    std::optional<std::vector<uint8_t>> answer;
    if (device) {
        answer = device->HandlePdu(job.connection, pdu);
    }
    ServiceResult result = Interpret(job.request, answer);

    ++m_Statistics.services;
    m_Statistics.requestBytes += static_cast<int64_t>(pdu.size());
    int64_t delayMs = 0;
    if (result.kind == Kind::Timeout) {
        ++m_Statistics.timeouts;
        delayMs = m_ResponseTimeoutMs;
    } else {
        std::size_t answerBytes = answer ? answer->size() : 0;
        m_Statistics.responseBytes += static_cast<int64_t>(answerBytes);
        int64_t us = result.kind == Kind::Sent
                         ? (m_Timing.model == BusTiming::Model::None ? 0 : m_Timing.TelegramUs(pdu.size()))
                         : m_Timing.ServiceUs(pdu.size(), answerBytes);
        m_Statistics.serviceUs += us;
        m_Statistics.wireMinimumUs += m_Timing.WireMinimumUs(pdu.size(), answerBytes);
        m_CarryUs += us;
        delayMs = m_CarryUs / 1000;
        m_CarryUs %= 1000;
    }

    auto finish = [this, alive = std::weak_ptr<bool>(m_Alive), job = std::move(job),
                   result = std::move(result)]() mutable {
        if (alive.expired()) {
            return;
        }
        Finish(std::move(job), std::move(result));
    };
    if (delayMs <= 0) {
        m_Loop.Post(std::move(finish));
        return;
    }
    m_Timer = m_Loop.CreateTimer();
    m_Timer->OnTick([this, finish = std::move(finish)]() mutable {
        // One tick only; the timer is released here, which its handler may do.
        auto timer = std::move(m_Timer);
        timer->SetEnabled(false);
        finish();
    });
    m_Timer->SetInterval(static_cast<int32_t>(delayMs));
}

void BusMaster::Finish(Job job, ServiceResult result) {
    m_Running = false;
    // The next service goes out before this completion runs, so that a request the completion submits
    // queues behind those already waiting.
    ScheduleStart();
    if (job.done) {
        job.done(result);
    }
}

ServiceResult BusMaster::Interpret(const Dpv1Request& request,
                                   const std::optional<std::vector<uint8_t>>& answer) {
    ServiceResult result;
    bool isAbort = std::holds_alternative<devsim::Dpv1Abort>(request);
    if (!answer) {
        result.kind = isAbort ? Kind::Sent : Kind::Timeout;
        return result;
    }
    auto decoded = devsim::DecodeResponse(*answer);
    if (!decoded.value || isAbort) {
        result.kind = Kind::Garbled;
        return result;
    }
    const auto& response = *decoded.value;
    if (std::holds_alternative<devsim::Dpv1Abort>(response)) {
        result.kind = Kind::Aborted;
        return result;
    }
    if (const auto* error = std::get_if<devsim::Dpv1ErrorResponse>(&response)) {
        result.kind = Kind::Refused;
        result.error = error->error;
        return result;
    }
    if (const auto* initiate = std::get_if<devsim::Dpv1InitiateResponse>(&response)) {
        if (std::holds_alternative<devsim::Dpv1InitiateRequest>(request)) {
            result.kind = Kind::Initiated;
            result.maxLenDataUnit = initiate->maxLenDataUnit;
            return result;
        }
    }
    if (const auto* read = std::get_if<devsim::Dpv1ReadResponse>(&response)) {
        const auto* asked = std::get_if<devsim::Dpv1ReadRequest>(&request);
        if (asked && asked->slot == read->slot && asked->index == read->index) {
            result.kind = Kind::Read;
            result.data = read->data;
            return result;
        }
    }
    if (const auto* written = std::get_if<devsim::Dpv1WriteResponse>(&response)) {
        const auto* asked = std::get_if<devsim::Dpv1WriteRequest>(&request);
        if (asked && asked->slot == written->slot && asked->index == written->index) {
            result.kind = Kind::Written;
            return result;
        }
    }
    result.kind = Kind::Garbled;
    return result;
}

} // namespace frame
