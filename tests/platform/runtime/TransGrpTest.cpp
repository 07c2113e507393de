// Tests of the transaction group as the views use it: one-shot and cyclic runs, Close, duplicates, the
// refusals of Start, the fixed invoke id and the processed elements, and completions only from the loop.
#include "platform/runtime/TransactionGroup.h"

#include "tests/platform/runtime/OnlineFakes.h"

#include <gtest/gtest.h>

namespace platform::runtime::testing {
namespace {

class TransGrpTest : public ::testing::Test, public OnlineFixtureBase {
protected:
    TransGrpTest() {
        a = Add("PHYS/A", 1, 16);
        b = Add("PHYS/B", 1, 17);
        group->Init(*context);
    }
    std::shared_ptr<TransGrp> group = NewTransGrp();
    std::shared_ptr<OnlineElement> a, b;
};

TEST_F(TransGrpTest, OpenAddStartInOneGoWaitsForTheConnection) {
    const std::string id = group->InvokeId();
    EXPECT_EQ(id.size(), 36u);
    ASSERT_EQ(group->OpenConnection(), 0);
    group->AddRequest(a, false);
    group->AddRequest(b, true);
    EXPECT_EQ(group->Start(sink, true, true), crPending);
    EXPECT_NE(group->Busy(), 0);
    EXPECT_TRUE(sink->Finished.empty()); // never inside Start
    loop.RunUntilIdle();
    EXPECT_EQ(channel->Kinds(),
              (std::vector<std::string>{"connect", "read:1/10", "read:1/11", "read:1/16", "write:1/17"}));
    ASSERT_EQ(sink->Finished.size(), 1u);
    EXPECT_EQ(sink->Finished[0], std::make_pair(id, true));
    EXPECT_EQ(group->Busy(), 0);
    EXPECT_TRUE(group->IsOwnInvokeId(id));
    EXPECT_FALSE(group->IsOwnInvokeId(""));
    EXPECT_EQ(group->InvokeId(), id);
    EXPECT_EQ(context->CommManager().GetProcessedElements(id), (std::vector<ElementPtr>{a, b}));
    // One-shot: the requests were consumed.
    EXPECT_EQ(group->Start(sink, true, true), crNoRequests);
}

TEST_F(TransGrpTest, CyclicGroupKeepsItsRequestsAndCloseDropsThem) {
    group->AddRequest(a, false);
    group->AddRequest(a, false); // twice for one run: runs once
    group->AddRequest(nullptr, false);
    // The cycle reads the group's elements before its first run.
    EXPECT_EQ(context->CommManager().GetProcessedElements(group->InvokeId()), (std::vector<ElementPtr>{a}));
    for (int run = 1; run <= 3; ++run) {
        ASSERT_TRUE(group->Start(sink, false, false) == 0 || run == 1);
        EXPECT_EQ(group->Start(sink, false, false), crBusy);
        loop.RunUntilIdle();
        EXPECT_EQ(channel->Count("read:1/16"), run);
        EXPECT_EQ(sink->Finished.size(), static_cast<std::size_t>(run));
    }
    EXPECT_EQ(group->Close(), 0);
    EXPECT_EQ(group->Start(sink, false, false), crNoRequests);
    // After Close the last run's elements are still known (to clear the cycle's marks).
    EXPECT_EQ(context->CommManager().GetProcessedElements(group->InvokeId()), (std::vector<ElementPtr>{a}));
}

TEST_F(TransGrpTest, StartRefusesWithoutConnectionOrRequests) {
    struct Case {
        const char* name;
        bool channel;
        bool requests;
        int32_t expected;
    };
    const Case cases[] = {
        {"no channel", false, true, crNoChannel},
        {"no requests", true, false, crNoRequests},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnlineFixtureBase f;
        auto e = f.Add("PHYS/A", 1, 16);
        if (!c.channel) {
            f.context->CommManager().Communication(nullptr);
            EXPECT_NE(NewTransGrp()->OpenConnection(), 0); // not initialised
        }
        auto g = NewTransGrp();
        g->Init(*f.context);
        EXPECT_EQ(g->OpenConnection(), c.channel ? 0 : crNoChannel);
        if (c.requests) {
            g->AddRequest(e, false);
        }
        EXPECT_EQ(g->Start(f.sink, true, true), c.expected);
        EXPECT_EQ(g->Busy(), 0);
        f.loop.RunUntilIdle();
        EXPECT_TRUE(f.sink->Finished.empty());
        EXPECT_EQ(f.channel->Count("read:1/16"), 0);
        // The factory reset closes after a failed start, so the next command starts clean.
        g->Close();
    }
}

TEST_F(TransGrpTest, ExitCancelsTheRunButItsCompletionStillComes) {
    group->OpenConnection();
    loop.RunUntilIdle();
    channel->Script = {{Answer::NoAnswer, {}}};
    group->AddRequest(a, false);
    group->AddRequest(b, false);
    ASSERT_EQ(group->Start(sink, true, true), 0);
    group->Exit();
    EXPECT_EQ(group->Start(sink, true, true), crNotInitialised);
    loop.RunUntilIdle();
    // The read on its way is still awaited (here until the response timeout); nothing more is sent.
    EXPECT_TRUE(sink->Finished.empty());
    loop.Advance(context->CommManager().ResponseTimeout());
    ASSERT_EQ(sink->Finished.size(), 1u);
    EXPECT_FALSE(sink->Finished[0].second);
    EXPECT_EQ(b->Flags & sfRequestQueued, 0);
    EXPECT_EQ(channel->Count("read:1/17"), 0);
}

TEST_F(TransGrpTest, ASinkGoneBeforeCompletionIsNotCalled) {
    auto temporary = std::make_shared<RecordingProcess>();
    group->AddRequest(a, false);
    ASSERT_EQ(group->Start(temporary, true, true), crPending);
    temporary.reset();
    loop.RunUntilIdle();
    EXPECT_EQ(group->Busy(), 0);
}

} // namespace
} // namespace platform::runtime::testing
