// The toolkit's error boundary: an exception from an event handler, resize or tick becomes a trace line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform::ui {

// Receives one trace line per trapped error. The system's trace writer installs itself here; the
// default writes to standard error so that a trapped fault is never silent.
using TraceSink = std::function<void(const std::string& line)>;

// Installs a sink (empty: the default) and answers the former one.
TraceSink SetTraceSink(TraceSink sink);
void WriteTrace(const std::string& line);

// Installs a sink for a scope (a test) and restores the former one afterwards.
class ScopedTraceSink {
public:
    explicit ScopedTraceSink(TraceSink sink) : m_Previous(SetTraceSink(std::move(sink))) {}
    ~ScopedTraceSink() { SetTraceSink(std::move(m_Previous)); }
    ScopedTraceSink(const ScopedTraceSink&) = delete;
    ScopedTraceSink& operator=(const ScopedTraceSink&) = delete;

private:
    TraceSink m_Previous;
};

// Runs `body`; whatever it throws is caught and traced as
// "<place>: Error <number>: <description>" (a ComError) or "<place>: Error: <what>" (anything else).
// `place` is called only on failure, so building it costs nothing on the normal path.
// Answers false when something was trapped.
bool GuardedCall(const std::function<std::string()>& place, const std::function<void()>& body) noexcept;

} // namespace platform::ui
