#include "apps/frame/qt/QtEventLoop.h"

#include "platform/ui/UiTrace.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <utility>

namespace frame::qt {

// What the loop's timers share with it: the after-dispatch hook outlives neither side.
struct QtEventLoop::Shared {
    std::function<void()> afterDispatch;

    void Dispatch(const char* place, const std::function<void()>& body) {
        platform::ui::GuardedCall([place] { return std::string(place); }, body);
        if (afterDispatch) {
            const auto hook = afterDispatch; // the hook may replace itself
            platform::ui::GuardedCall([] { return std::string("QtEventLoop-AfterDispatch"); }, hook);
        }
    }
};

namespace {

class QtLoopTimer : public platform::loop::Timer {
public:
    explicit QtLoopTimer(std::weak_ptr<QtEventLoop::Shared> shared)
        : m_Shared(std::move(shared)), m_Timer(new QTimer()) {
        m_Timer->setSingleShot(false);
        m_Timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_Timer, &QTimer::timeout, [this] { Fire(); });
    }

    ~QtLoopTimer() override {
        if (m_DestroyedFlag != nullptr) {
            *m_DestroyedFlag = true;
        }
        m_Timer->stop();
        QObject::disconnect(m_Timer, nullptr, nullptr, nullptr);
        // Deleting a QTimer inside its own timeout is unsafe; a handler that drops its own timer gets
        // a deferred delete instead.
        if (m_InTick) {
            m_Timer->deleteLater();
        } else {
            delete m_Timer;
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

private:
    void Restart() {
        m_Timer->stop();
        if (m_Enabled && m_Interval > 0) {
            m_Timer->start(m_Interval);
        }
    }

    void Fire() {
        // A tick that was already due when the timer was stopped must not run.
        if (!m_Enabled || m_Interval <= 0 || !m_Handler) {
            return;
        }
        const auto handler = m_Handler; // the handler may replace itself or destroy this timer
        const auto shared = m_Shared.lock();
        m_InTick = true;
        bool destroyed = false;
        m_DestroyedFlag = &destroyed;
        if (shared) {
            shared->Dispatch("QtEventLoop-Timer", handler);
        } else {
            platform::ui::GuardedCall([] { return std::string("QtEventLoop-Timer"); }, handler);
        }
        if (!destroyed) {
            m_InTick = false;
            m_DestroyedFlag = nullptr;
        }
    }

    std::weak_ptr<QtEventLoop::Shared> m_Shared;
    QTimer* m_Timer;
    std::function<void()> m_Handler;
    int32_t m_Interval = 0;
    bool m_Enabled = true;
    bool m_InTick = false;
    bool* m_DestroyedFlag = nullptr; // set by the destructor, so Fire does not touch a destroyed timer
};

} // namespace

QtEventLoop::QtEventLoop() : m_Shared(std::make_shared<Shared>()), m_Context(std::make_unique<QObject>()) {
    m_Clock.start();
}

QtEventLoop::~QtEventLoop() = default;

void QtEventLoop::Post(std::function<void()> task) {
    std::weak_ptr<Shared> weak = m_Shared;
    // Queued calls to one receiver are delivered in the order they were made.
    QMetaObject::invokeMethod(
        m_Context.get(),
        [weak, task = std::move(task)] {
            if (const auto shared = weak.lock()) {
                shared->Dispatch("QtEventLoop-Post", task);
            }
        },
        Qt::QueuedConnection);
}

std::shared_ptr<platform::loop::Timer> QtEventLoop::CreateTimer() {
    return std::make_shared<QtLoopTimer>(m_Shared);
}

int64_t QtEventLoop::Now() const {
    return m_Clock.elapsed();
}

void QtEventLoop::SetAfterDispatch(std::function<void()> hook) {
    m_Shared->afterDispatch = std::move(hook);
}

} // namespace frame::qt
