#include "platform/os/DateTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace platform::os {

namespace {

class LocalSystemClock final : public Clock {
public:
    LocalDateTime Now() const override {
        const auto now = std::chrono::system_clock::now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        const auto sinceSecond = std::chrono::duration_cast<std::chrono::milliseconds>(
            now - std::chrono::system_clock::from_time_t(seconds));
        std::tm local{};
        ::localtime_r(&seconds, &local);
        return {.year = local.tm_year + 1900,
                .month = local.tm_mon + 1,
                .day = local.tm_mday,
                .hour = local.tm_hour,
                .minute = local.tm_min,
                .second = local.tm_sec,
                .millisecond = static_cast<int32_t>(sinceSecond.count())};
    }
};

const Clock*& CurrentClock() {
    static const Clock* clock = nullptr;
    return clock;
}

} // namespace

const Clock& SystemClock() {
    static const LocalSystemClock clock;
    return clock;
}

void SetClock(const Clock* clock) {
    CurrentClock() = clock;
}

LocalDateTime Now() {
    const Clock* clock = CurrentClock();
    return clock ? clock->Now() : SystemClock().Now();
}

std::string ShortDateText(const LocalDateTime& time) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year, time.month, time.day);
    return text;
}

std::string LongTimeText(const LocalDateTime& time) {
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    return text;
}

std::string GeneralDateText(const LocalDateTime& time) {
    return ShortDateText(time) + " " + LongTimeText(time);
}

} // namespace platform::os
