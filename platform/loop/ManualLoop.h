// ManualLoop: the event loop for tests, on a virtual clock that moves only when the test says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/loop/EventLoop.h"

namespace platform::loop {

// Thrown when RunUntilIdle runs more tasks than its limit: a task that keeps re-posting itself would
// otherwise hang the test. The tasks not yet run stay queued.
class RunawayLoopError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Nothing runs until the test calls RunUntilIdle or Advance; the clock starts at 0. Timers created here
// may outlive the loop (they then never tick). An exception from a task or tick leaves the loop
// consistent and reaches the caller of RunUntilIdle/Advance.
class ManualLoop : public EventLoop {
public:
    static constexpr std::size_t DefaultTaskLimit = 100000;

    ManualLoop();
    ~ManualLoop() override;
    ManualLoop(const ManualLoop&) = delete;
    ManualLoop& operator=(const ManualLoop&) = delete;

    void Post(std::function<void()> task) override;
    std::shared_ptr<Timer> CreateTimer() override;
    int64_t Now() const override;

    // Runs posted tasks, and the tasks they post, until none is left; the clock stands still.
    // Answers the number of tasks run; throws RunawayLoopError beyond the task limit.
    std::size_t RunUntilIdle();
    // Moves the clock by `ms`, firing due timers in time order (equal times in the order the timers were
    // created) and running the posted tasks after each tick; a periodic timer fires once per elapsed
    // interval. Posted tasks run first, before the clock moves.
    void Advance(int64_t ms);
    // Tasks waiting to run.
    std::size_t PendingTasks() const;
    void SetTaskLimit(std::size_t limit);

    struct State;

private:
    std::shared_ptr<State> m_State;
};

} // namespace platform::loop
