// EventLoop and Timer: the single-threaded event loop every layer posts to, and the process-wide current
// loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::loop {

// A repeating timer in the shape of a VB timer control: created enabled with interval 0, so it ticks
// once an interval is set. The countdown restarts whenever the interval is set or the timer is enabled
// (also when it already was). Interval 0 (or less) never ticks. After SetEnabled(false) or destruction
// it never ticks again, even when its tick was already due. The loop delivers ticks; a tick never
// arrives inside one of these calls.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void SetInterval(int32_t ms) = 0;
    virtual int32_t Interval() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
    // Replaces the tick handler; the handler may change or destroy its own timer.
    virtual void OnTick(std::function<void()> handler) = 0;
};

// One thread's loop: tasks run later, in the order posted, never inside Post itself.
class EventLoop {
public:
    virtual ~EventLoop() = default;
    virtual void Post(std::function<void()> task) = 0;
    virtual std::shared_ptr<Timer> CreateTimer() = 0;
    // Milliseconds on the loop's clock (virtual in tests).
    virtual int64_t Now() const = 0;
};

// The loop that deep code posts to without a reference threaded through every call. The frame sets it at
// start-up and tests set it around their cases (ScopedCurrentLoop); it is not owned here.
// CurrentLoop throws std::logic_error when none is set, so a missing set-up fails loudly, not by crash.
EventLoop& CurrentLoop();
bool HasCurrentLoop();
// Answers the loop that was current before; nullptr clears it.
EventLoop* SetCurrentLoop(EventLoop* loop);

// Makes a loop current for a scope and restores the former one afterwards.
class ScopedCurrentLoop {
public:
    explicit ScopedCurrentLoop(EventLoop& loop) : m_Previous(SetCurrentLoop(&loop)) {}
    ~ScopedCurrentLoop() { SetCurrentLoop(m_Previous); }
    ScopedCurrentLoop(const ScopedCurrentLoop&) = delete;
    ScopedCurrentLoop& operator=(const ScopedCurrentLoop&) = delete;

private:
    EventLoop* m_Previous;
};

} // namespace platform::loop
