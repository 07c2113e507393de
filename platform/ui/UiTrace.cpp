#include "platform/ui/UiTrace.h"

#include "platform/com/ComError.h"

#include <exception>
#include <iostream>
#include <utility>

namespace platform::ui {

namespace {

TraceSink& Sink() {
    static TraceSink sink;
    return sink;
}

} // namespace

TraceSink SetTraceSink(TraceSink sink) {
    return std::exchange(Sink(), std::move(sink));
}

void WriteTrace(const std::string& line) {
    if (Sink()) {
        Sink()(line);
    } else {
        std::cerr << line << '\n';
    }
}

bool GuardedCall(const std::function<std::string()>& place, const std::function<void()>& body) noexcept {
    std::string problem;
    try {
        body();
        return true;
    } catch (const com::ComError& error) {
        problem = "Error " + std::to_string(error.Number()) + ": " + error.Description();
    } catch (const std::exception& error) {
        problem = std::string("Error: ") + error.what();
    } catch (...) {
        problem = "Error: unknown exception";
    }
    // Building the line or writing it may itself fail (a sink that throws); nothing may leave here.
    try {
        WriteTrace(place() + ": " + problem);
    } catch (...) {
    }
    return false;
}

} // namespace platform::ui
