#include "platform/loop/EventLoop.h"

#include <stdexcept>

namespace platform::loop {

namespace {
EventLoop* g_CurrentLoop = nullptr;
}

EventLoop& CurrentLoop() {
    if (g_CurrentLoop == nullptr) {
        throw std::logic_error("No current event loop: the frame or the test must call SetCurrentLoop first");
    }
    return *g_CurrentLoop;
}

bool HasCurrentLoop() {
    return g_CurrentLoop != nullptr;
}

EventLoop* SetCurrentLoop(EventLoop* loop) {
    EventLoop* previous = g_CurrentLoop;
    g_CurrentLoop = loop;
    return previous;
}

} // namespace platform::loop
