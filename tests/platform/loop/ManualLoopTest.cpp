#include "platform/loop/ManualLoop.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace platform::loop {
namespace {

class ManualLoopTest : public ::testing::Test {
protected:
    // Records "<name>@<time>" for every tick of the timer.
    std::shared_ptr<Timer> Recording(const std::string& name, int32_t interval) {
        std::shared_ptr<Timer> timer = m_Loop.CreateTimer();
        timer->OnTick([this, name] { m_Log.push_back(name + "@" + std::to_string(m_Loop.Now())); });
        timer->SetInterval(interval);
        return timer;
    }

    ManualLoop m_Loop;
    std::vector<std::string> m_Log;
};

TEST_F(ManualLoopTest, PostsRunInOrderAndNestedPostsAfterExistingOnes) {
    m_Loop.Post([this] {
        m_Log.push_back("a");
        m_Loop.Post([this] {
            m_Log.push_back("a1");
            m_Loop.Post([this] { m_Log.push_back("a2"); });
        });
    });
    m_Loop.Post([this] { m_Log.push_back("b"); });
    EXPECT_TRUE(m_Log.empty()); // nothing runs inside Post
    EXPECT_EQ(m_Loop.RunUntilIdle(), 4u);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"a", "b", "a1", "a2"}));
    EXPECT_EQ(m_Loop.Now(), 0);
    EXPECT_EQ(m_Loop.RunUntilIdle(), 0u);
}

TEST_F(ManualLoopTest, RunawayPostingIsCappedAndReported) {
    m_Loop.SetTaskLimit(50);
    std::function<void()> again = [this, &again] { m_Loop.Post(again); };
    m_Loop.Post(again);
    EXPECT_THROW(m_Loop.RunUntilIdle(), RunawayLoopError);
    EXPECT_EQ(m_Loop.PendingTasks(), 1u);
}

TEST_F(ManualLoopTest, ExceptionFromTaskLeavesTheRestQueued) {
    m_Loop.Post([] { throw std::runtime_error("boom"); });
    m_Loop.Post([this] { m_Log.push_back("after"); });
    EXPECT_THROW(m_Loop.RunUntilIdle(), std::runtime_error);
    m_Loop.RunUntilIdle();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"after"}));
}

// One timer driven by a script of steps; each row says what the log must hold afterwards.
struct TimerStep {
    enum Kind { Advance, SetInterval, Enable, Disable } kind;
    int64_t value;
};

struct TimerCase {
    const char* name;
    int32_t interval;
    std::vector<TimerStep> steps;
    std::vector<std::string> expected;
};

class ManualLoopTimerTest : public ManualLoopTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(ManualLoopTimerTest, TicksAsScripted) {
    std::shared_ptr<Timer> timer = Recording("t", GetParam().interval);
    for (const TimerStep& step : GetParam().steps) {
        switch (step.kind) {
        case TimerStep::Advance:
            m_Loop.Advance(step.value);
            break;
        case TimerStep::SetInterval:
            timer->SetInterval(static_cast<int32_t>(step.value));
            break;
        case TimerStep::Enable:
            timer->SetEnabled(true);
            break;
        case TimerStep::Disable:
            timer->SetEnabled(false);
            break;
        }
    }
    EXPECT_EQ(m_Log, GetParam().expected);
}

using S = TimerStep;
INSTANTIATE_TEST_SUITE_P(
    Script, ManualLoopTimerTest,
    ::testing::Values(
        TimerCase{"OncePerElapsedInterval",
                  100,
                  {{S::Advance, 99}, {S::Advance, 251}},
                  {"t@100", "t@200", "t@300"}},
        TimerCase{"IntervalZeroNeverTicks", 0, {{S::Advance, 1000}, {S::Enable, 0}, {S::Advance, 1000}}, {}},
        TimerCase{"DisableStops", 100, {{S::Advance, 150}, {S::Disable, 0}, {S::Advance, 1000}}, {"t@100"}},
        TimerCase{"EnableRestartsCountdown",
                  100,
                  {{S::Advance, 150}, {S::Disable, 0}, {S::Advance, 20}, {S::Enable, 0}, {S::Advance, 100}},
                  {"t@100", "t@270"}},
        TimerCase{"EnableWhileEnabledRestarts",
                  100,
                  {{S::Advance, 60}, {S::Enable, 0}, {S::Advance, 100}},
                  {"t@160"}},
        TimerCase{"IntervalChangeRestarts",
                  100,
                  {{S::Advance, 150}, {S::SetInterval, 30}, {S::Advance, 70}},
                  {"t@100", "t@180", "t@210"}},
        TimerCase{"IntervalSetToZeroStops",
                  100,
                  {{S::Advance, 100}, {S::SetInterval, 0}, {S::Advance, 500}},
                  {"t@100"}},
        TimerCase{"NegativeIntervalNeverTicks", -5, {{S::Advance, 100}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManualLoopTest, TimerDefaultsAreEnabledWithIntervalZero) {
    std::shared_ptr<Timer> timer = m_Loop.CreateTimer();
    EXPECT_TRUE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 0);
    timer->SetInterval(40);
    EXPECT_EQ(timer->Interval(), 40);
}

TEST_F(ManualLoopTest, TwoTimersInterleaveInTimeOrder) {
    auto a = Recording("a", 30);
    auto b = Recording("b", 20);
    m_Loop.Advance(65);
    // At 60 both are due: the one created first fires first.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"b@20", "a@30", "b@40", "a@60", "b@60"}));
    EXPECT_EQ(m_Loop.Now(), 65);
}

TEST_F(ManualLoopTest, PostedTasksRunBetweenTicksAtTheTickTime) {
    auto a = Recording("a", 10);
    a->OnTick([this] {
        m_Log.push_back("a@" + std::to_string(m_Loop.Now()));
        m_Loop.Post([this] { m_Log.push_back("posted@" + std::to_string(m_Loop.Now())); });
    });
    m_Loop.Post([this] { m_Log.push_back("first@" + std::to_string(m_Loop.Now())); });
    m_Loop.Advance(20);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"first@0", "a@10", "posted@10", "a@20", "posted@20"}));
}

TEST_F(ManualLoopTest, TimerDisabledInsideAnotherTickDoesNotFireAlthoughDue) {
    // Both are due at 50; the one created first fires first and disables the other.
    auto killer = Recording("killer", 50);
    auto victim = Recording("victim", 50);
    killer->OnTick([this, &victim] {
        m_Log.push_back("killer@" + std::to_string(m_Loop.Now()));
        victim->SetEnabled(false);
    });
    m_Loop.Advance(100);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"killer@50", "killer@100"}));
    EXPECT_FALSE(victim->Enabled());
}

TEST_F(ManualLoopTest, DestroyedTimerNeverFiresAlsoWhenDestroyedByAnotherTick) {
    auto first = Recording("first", 10);
    auto second = Recording("second", 10);
    first->OnTick([this, &second] {
        m_Log.push_back("first@" + std::to_string(m_Loop.Now()));
        second.reset();
    });
    m_Loop.Advance(30);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"first@10", "first@20", "first@30"}));
}

TEST_F(ManualLoopTest, TimerMayDestroyItselfInItsOwnTick) {
    std::shared_ptr<Timer> self = Recording("self", 10);
    self->OnTick([this, &self] {
        m_Log.push_back("self@" + std::to_string(m_Loop.Now()));
        self.reset();
    });
    m_Loop.Advance(50);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"self@10"}));
}

TEST(ManualLoopLifetime, TimerOutlivingItsLoopIsInert) {
    std::shared_ptr<Timer> timer;
    {
        ManualLoop loop;
        timer = loop.CreateTimer();
    }
    timer->SetInterval(10);
    timer->SetEnabled(true);
    EXPECT_EQ(timer->Interval(), 10);
}

TEST(CurrentLoop, ScopedSetAndRestore) {
    EXPECT_FALSE(HasCurrentLoop());
    EXPECT_THROW(CurrentLoop(), std::logic_error);
    ManualLoop outer;
    {
        ScopedCurrentLoop useOuter(outer);
        EXPECT_EQ(&CurrentLoop(), &outer);
        {
            ManualLoop inner;
            ScopedCurrentLoop useInner(inner);
            CurrentLoop().Post([] {});
            EXPECT_EQ(inner.PendingTasks(), 1u);
        }
        EXPECT_EQ(&CurrentLoop(), &outer);
    }
    EXPECT_FALSE(HasCurrentLoop());
}

TEST(CurrentLoop, DestroyedLoopIsNoLongerCurrent) {
    {
        ManualLoop loop;
        SetCurrentLoop(&loop);
    }
    EXPECT_FALSE(HasCurrentLoop());
}

} // namespace
} // namespace platform::loop
