// Event<Args...>: a control's event with synchronous handlers, each call behind the error boundary.
#pragma once

#include "platform/ui/UiTrace.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::ui {

// Handlers run in the order connected, synchronously inside Raise. A handler may raise the same event
// again (the nested raise runs at once), connect or disconnect handlers; a handler disconnected while
// a raise is under way is not called any more. An exception from a handler is trapped and traced with
// the place given to Raise; the remaining handlers still run.
template <class... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Connection = std::size_t;

    Connection Connect(Handler handler) {
        auto slot = std::make_shared<Slot>(Slot{++m_LastId, std::move(handler), true});
        m_Slots.push_back(slot);
        return slot->id;
    }
    void Disconnect(Connection id) {
        for (std::size_t i = 0; i < m_Slots.size(); ++i) {
            if (m_Slots[i]->id == id) {
                m_Slots[i]->connected = false;
                m_Slots.erase(m_Slots.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
    void DisconnectAll() {
        for (auto& slot : m_Slots) {
            slot->connected = false;
        }
        m_Slots.clear();
    }
    bool HasHandlers() const { return !m_Slots.empty(); }

    void Raise(const std::function<std::string()>& place, Args... args) {
        const auto slots = m_Slots; // handlers may change the list while they run
        for (const auto& slot : slots) {
            if (slot->connected) {
                GuardedCall(place, [&] { slot->handler(args...); });
            }
        }
    }

private:
    struct Slot {
        Connection id;
        Handler handler;
        bool connected;
    };
    std::vector<std::shared_ptr<Slot>> m_Slots;
    Connection m_LastId = 0;
};

} // namespace platform::ui
