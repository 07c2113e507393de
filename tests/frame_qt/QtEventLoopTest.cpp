// The Qt event loop: posts in order and never inside Post, timers with the model's rules, the error
// boundary and the after-dispatch hook.
#include "QtTestSupport.h"

#include "platform/ui/StdControls.h"
#include "platform/ui/UiTrace.h"

#include <gmock/gmock.h>

#include <stdexcept>
#include <vector>

namespace frame::qt::test {
namespace {

class QtLoop : public ::testing::Test {
protected:
    QApplication& m_App = App();
    QtEventLoop m_Loop;

    // Ticks of a helper timer: time that has certainly passed on Qt's loop, without sleeping.
    void LetTicksPass(int32_t intervalMs, int ticks) {
        int seen = 0;
        auto clock = m_Loop.CreateTimer();
        clock->OnTick([&seen] { ++seen; });
        clock->SetInterval(intervalMs);
        ASSERT_TRUE(ProcessUntil([&seen, ticks] { return seen >= ticks; }));
    }
};

TEST_F(QtLoop, PostsRunLaterInTheOrderPosted) {
    std::vector<int> ran;
    m_Loop.Post([&ran] { ran.push_back(1); });
    m_Loop.Post([this, &ran] {
        ran.push_back(2);
        m_Loop.Post([&ran] { ran.push_back(4); }); // after everything already queued
    });
    m_Loop.Post([&ran] { ran.push_back(3); });
    EXPECT_TRUE(ran.empty()) << "a task ran inside Post";
    ASSERT_TRUE(ProcessUntil([&ran] { return ran.size() == 4; }));
    EXPECT_THAT(ran, ::testing::ElementsAre(1, 2, 3, 4));
}

TEST_F(QtLoop, AFailingTaskLeavesATraceAndTheRestRuns) {
    std::vector<std::string> lines;
    platform::ui::ScopedTraceSink sink([&lines](const std::string& line) { lines.push_back(line); });
    bool after = false;
    int hooks = 0;
    m_Loop.SetAfterDispatch([&hooks] { ++hooks; });
    m_Loop.Post([] { throw std::runtime_error("task broke"); });
    m_Loop.Post([&after] { after = true; });
    ASSERT_TRUE(ProcessUntil([&after] { return after; }));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], ::testing::HasSubstr("task broke"));
    EXPECT_EQ(hooks, 2) << "the hook follows every task, the failed one too";
}

TEST_F(QtLoop, TasksOfADestroyedLoopNeverRun) {
    bool ran = false;
    {
        QtEventLoop loop;
        loop.Post([&ran] { ran = true; });
    }
    LetTicksPass(1, 2);
    EXPECT_FALSE(ran);
}

TEST_F(QtLoop, ATimerTicksUntilDisabled) {
    int ticks = 0;
    auto timer = m_Loop.CreateTimer();
    timer->OnTick([&ticks, &timer] {
        if (++ticks == 3) {
            timer->SetEnabled(false);
        }
    });
    timer->SetInterval(1);
    EXPECT_EQ(ticks, 0) << "a tick inside SetInterval";
    ASSERT_TRUE(ProcessUntil([&ticks] { return ticks == 3; }));
    LetTicksPass(5, 3);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer->Enabled());
}

TEST_F(QtLoop, IntervalZeroNeverTicks) {
    int ticks = 0;
    auto timer = m_Loop.CreateTimer();
    timer->OnTick([&ticks] { ++ticks; });
    timer->SetEnabled(true);
    timer->SetInterval(0);
    LetTicksPass(2, 3);
    EXPECT_EQ(ticks, 0);
}

TEST_F(QtLoop, AHandlerMayDestroyItsOwnTimer) {
    int ticks = 0;
    auto timer = m_Loop.CreateTimer();
    timer->OnTick([&ticks, &timer] {
        ++ticks;
        timer.reset();
    });
    timer->SetInterval(1);
    ASSERT_TRUE(ProcessUntil([&ticks] { return ticks == 1; }));
    LetTicksPass(2, 3);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timer, nullptr);
}

// The model's timer control runs on the current loop, so a view's timers tick in the frame.
TEST_F(QtLoop, TheModelsTimerControlTicksOnIt) {
    platform::loop::ScopedCurrentLoop current(m_Loop);
    auto control = std::make_shared<platform::ui::Timer>(); // it follows itself weakly
    int ticks = 0;
    control->Tick.Connect([&ticks] { ++ticks; });
    control->Interval(1);
    ASSERT_TRUE(ProcessUntil([&ticks] { return ticks >= 2; }));
    control->Enabled(false);
    const int stopped = ticks;
    LetTicksPass(2, 3);
    EXPECT_EQ(ticks, stopped);
}

TEST_F(QtLoop, NowMovesForward) {
    const int64_t start = m_Loop.Now();
    LetTicksPass(2, 2);
    EXPECT_GT(m_Loop.Now(), start);
}

} // namespace
} // namespace frame::qt::test
