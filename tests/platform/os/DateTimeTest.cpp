#include "platform/os/DateTime.h"

#include <gtest/gtest.h>

namespace platform::os {
namespace {

class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalDateTime time) : m_Time(time) {}
    LocalDateTime Now() const override { return m_Time; }

private:
    LocalDateTime m_Time;
};

struct StampCase {
    LocalDateTime time;
    const char* general;
};

TEST(DateTime, TimeStampForms) {
    const StampCase cases[] = {
        {{2026, 12, 21, 14, 3, 5, 999}, "2026-12-21 14:03:05"},
        {{2027, 1, 2, 0, 0, 0, 0}, "2027-01-02 00:00:00"},
        {{999, 9, 9, 23, 59, 59, 0}, "0999-09-09 23:59:59"},
    };
    for (const StampCase& c : cases) {
        EXPECT_EQ(GeneralDateText(c.time), c.general);
        EXPECT_EQ(GeneralDateText(c.time), ShortDateText(c.time) + " " + LongTimeText(c.time));
    }
}

TEST(DateTime, ClockCanBeReplaced) {
    const FixedClock fixed({2026, 12, 21, 8, 30, 0, 0});
    SetClock(&fixed);
    EXPECT_EQ(GeneralDateText(Now()), "2026-12-21 08:30:00");
    SetClock(nullptr);
    const LocalDateTime now = Now();
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_LT(now.millisecond, 1000);
}

} // namespace
} // namespace platform::os
