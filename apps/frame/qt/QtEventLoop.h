// QtEventLoop: the frame's platform::loop::EventLoop on Qt's event loop (queued calls and QTimer).
#pragma once

#include "platform/loop/EventLoop.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>

class QObject;

namespace frame::qt {

// Posted tasks run from Qt's event loop in the order posted, never inside Post. Timers are QTimers
// with the model's timer rules (interval 0 never ticks, enabling or setting the interval restarts).
// A task or tick that throws leaves a trace line; nothing escapes into Qt. Tasks still queued when
// the loop is destroyed are dropped; timers may outlive the loop and keep ticking on Qt's loop.
// Must be created and used on the thread that runs Qt's event loop (there is only one).
class QtEventLoop : public platform::loop::EventLoop {
public:
    QtEventLoop();
    ~QtEventLoop() override;
    QtEventLoop(const QtEventLoop&) = delete;
    QtEventLoop& operator=(const QtEventLoop&) = delete;

    void Post(std::function<void()> task) override;
    std::shared_ptr<platform::loop::Timer> CreateTimer() override;
    // Milliseconds since the loop was created (a monotonic clock).
    int64_t Now() const override;

    // Called after every task and every tick this loop delivered, so the frame can bring its views'
    // mirrors up to date with what the task changed. Empty: nothing.
    void SetAfterDispatch(std::function<void()> hook);

    // What the loop's timers and queued calls share with it (defined in the source).
    struct Shared;

private:
    std::shared_ptr<Shared> m_Shared;
    std::unique_ptr<QObject> m_Context; // receiver of the queued calls; deleting it drops them
    QElapsedTimer m_Clock;
};

} // namespace frame::qt
