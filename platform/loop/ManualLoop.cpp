#include "platform/loop/ManualLoop.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace platform::loop {

namespace {
class ManualTimer;
}

struct ManualLoop::State {
    int64_t now = 0;
    std::deque<std::function<void()>> tasks;
    std::vector<ManualTimer*> timers; // in creation order; each timer removes itself when destroyed
    std::size_t taskLimit = DefaultTaskLimit;
};

namespace {

class ManualTimer : public Timer {
public:
    explicit ManualTimer(const std::shared_ptr<ManualLoop::State>& state) : m_State(state) {
        state->timers.push_back(this);
    }
    ~ManualTimer() override {
        if (auto state = m_State.lock()) {
            std::erase(state->timers, this);
        }
    }

    void SetInterval(int32_t ms) override {
        m_Interval = ms;
        Restart();
    }
    int32_t Interval() const override { return m_Interval; }
    void SetEnabled(bool enabled) override {
        m_Enabled = enabled;
        Restart();
    }
    bool Enabled() const override { return m_Enabled; }
    void OnTick(std::function<void()> handler) override { m_Handler = std::move(handler); }

    bool Armed() const { return m_Enabled && m_Interval > 0; }
    int64_t Due() const { return m_Due; }

    // Schedules the next tick before the handler runs, so a handler that changes the timer wins.
    std::function<void()> TakeTick() {
        m_Due += m_Interval;
        return m_Handler;
    }

private:
    void Restart() {
        if (auto state = m_State.lock()) {
            m_Due = state->now + m_Interval;
        }
    }

    std::weak_ptr<ManualLoop::State> m_State;
    int32_t m_Interval = 0;
    bool m_Enabled = true;
    int64_t m_Due = 0;
    std::function<void()> m_Handler;
};

ManualTimer* NextDue(const ManualLoop::State& state, int64_t until) {
    ManualTimer* next = nullptr;
    for (ManualTimer* timer : state.timers) {
        if (timer->Armed() && timer->Due() <= until && (next == nullptr || timer->Due() < next->Due())) {
            next = timer;
        }
    }
    return next;
}

} // namespace

ManualLoop::ManualLoop() : m_State(std::make_shared<State>()) {}

ManualLoop::~ManualLoop() {
    // Deep code must not post to a loop that is gone.
    if (HasCurrentLoop() && &CurrentLoop() == this) {
        SetCurrentLoop(nullptr);
    }
}

void ManualLoop::Post(std::function<void()> task) {
    m_State->tasks.push_back(std::move(task));
}

std::shared_ptr<Timer> ManualLoop::CreateTimer() {
    return std::make_shared<ManualTimer>(m_State);
}

int64_t ManualLoop::Now() const {
    return m_State->now;
}

std::size_t ManualLoop::RunUntilIdle() {
    std::size_t run = 0;
    while (!m_State->tasks.empty()) {
        if (run >= m_State->taskLimit) {
            throw RunawayLoopError("ManualLoop::RunUntilIdle: more than " +
                                   std::to_string(m_State->taskLimit) +
                                   " tasks without becoming idle; a task keeps posting (" +
                                   std::to_string(m_State->tasks.size()) + " still queued)");
        }
        std::function<void()> task = std::move(m_State->tasks.front());
        m_State->tasks.pop_front();
        ++run;
        if (task) {
            task();
        }
    }
    return run;
}

void ManualLoop::Advance(int64_t ms) {
    RunUntilIdle();
    const int64_t target = m_State->now + std::max<int64_t>(ms, 0);
    while (ManualTimer* timer = NextDue(*m_State, target)) {
        m_State->now = timer->Due();
        // A copy: the handler may destroy its own timer, and with it the stored handler.
        std::function<void()> tick = timer->TakeTick();
        if (tick) {
            tick();
        }
        RunUntilIdle();
    }
    m_State->now = target;
}

std::size_t ManualLoop::PendingTasks() const {
    return m_State->tasks.size();
}

void ManualLoop::SetTaskLimit(std::size_t limit) {
    m_State->taskLimit = limit;
}

} // namespace platform::loop
