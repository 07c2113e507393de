// Local date and time from a replaceable clock, and the text forms of time stamps.
#pragma once

#include <cstdint>
#include <string>

namespace platform::os {

struct LocalDateTime {
    int32_t year = 1899;
    int32_t month = 12; // 1 to 12
    int32_t day = 30;   // 1 to 31
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t millisecond = 0;
};

// The source of the current local time. Called whenever a time stamp is made; answers the local time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime Now() const = 0;
};

// The system's clock in the local time zone.
const Clock& SystemClock();

// Makes `clock` the source of Now (tests give a fixed one); nullptr restores the system clock. The clock
// is not owned and must outlive its use.
void SetClock(const Clock* clock);

LocalDateTime Now();

// The text forms of the time stamps, the same in every locale so that traces compare across machines:
// short date "2026-12-21", long time "14:03:05" (24 hours), and the general date form of the trace
// lines, short date, a blank and long time: "2026-12-21 14:03:05".
std::string ShortDateText(const LocalDateTime& time);
std::string LongTimeText(const LocalDateTime& time);
std::string GeneralDateText(const LocalDateTime& time);

} // namespace platform::os
