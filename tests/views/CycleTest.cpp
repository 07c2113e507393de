#include "views/framework/ctlCycle.h"

#include "platform/com/PropertyBag.h"
#include "tests/views/CycleTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace views {
namespace {

using datamodel::clsDataElement;
using platform::com::Variant;
using platform::runtime::testing::Answer;
using testing::OnlineContextFixture;

constexpr const char* FlowRead = "read:2/20";

// A cycle on a context whose host reads one plain element and one record (two members at the record's
// address), logging the events it receives.
class CycleTest : public ::testing::Test, public OnlineContextFixture {
protected:
    CycleTest() {
        flow = Add("TRANS/FLOW", 2, 20);
        record = Add("TRANS/REC/", 2, 30);
        memberA = Add("TRANS/REC/A", 2, 30);
        memberB = Add("TRANS/REC/B", 2, 30);
        channel->Memory[{2, 20}] = {7};
        channel->Memory[{2, 30}] = {1, 2};
        cycle = NewCycle();
    }

    std::shared_ptr<ctlCycle> NewCycle() {
        auto c = std::make_shared<ctlCycle>();
        c->Initialize();
        c->InitNew();
        c->OnAddRequests.Connect([this](const ctlCycle::TransGrpPtr& group) {
            events.push_back("add");
            if (hostAddsRequests) {
                group->AddRequest(flow, false);
                group->AddRequest(record, false);
            }
        });
        c->OnRemoveRequests.Connect([this](const ctlCycle::TransGrpPtr&) { events.push_back("remove"); });
        c->OnCycleClick.Connect(
            [this](int16_t value) { events.push_back("click " + std::to_string(value)); });
        return c;
    }

    // Connects and finishes the identity read, so that later starts answer 0.
    void ConnectNow() {
        Connect();
        ASSERT_EQ(context->CommManager().OpenConnection(), 0);
        loop.RunUntilIdle();
        ASSERT_TRUE(context->CommManager().OnlineState());
    }

    int Reads() const { return channel->Count(FlowRead); }

    std::shared_ptr<clsDataElement> flow, record, memberA, memberB;
    std::shared_ptr<ctlCycle> cycle;
    std::vector<std::string> events;
    bool hostAddsRequests = true;
};

TEST_F(CycleTest, InitIfConnectedWithoutChannelStartsNothing) {
    cycle->Init(context, scmStartIfConnected);
    EXPECT_EQ(cycle->CyclicRefresh(), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_NE(cycle->TransGroup(), nullptr);
    EXPECT_TRUE(messages->Boxes.empty());
}

TEST_F(CycleTest, InitStartRaisesRequestsThenClickBeforeReturning) {
    Connect();
    cycle->Init(context, scmStart);
    EXPECT_EQ(events, (std::vector<std::string>{"add", "click 1"}));
    EXPECT_TRUE(cycle->CycleBusy());
    EXPECT_TRUE(cycle->TimerEnabled());
    // Nothing is read inside Init: the answers come through the loop.
    EXPECT_EQ(Reads(), 0);
    loop.RunUntilIdle();
    EXPECT_EQ(Reads(), 1);
    EXPECT_FALSE(cycle->CycleBusy());
    EXPECT_EQ(flow->DeviceValue, Variant::ByteArray({7}));
    EXPECT_EQ(memberB->DeviceValue, Variant::ByteArray({1, 2}));
}

// The next run begins at the later of the tick and the completion before it.
struct TimingCase {
    const char* name;
    int32_t interval;
    int32_t runTime;  // 0: the device answers at once; else no answer, the run ends by this timeout
    int64_t changeAt; // when > 0: the interval is set to newInterval at this time
    int32_t newInterval;
    std::vector<int64_t> starts; // times at which a run of the cycle was sent, up to 12000 ms
};

class CycleTimingTest : public CycleTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(CycleTimingTest, RunsStartAtTheLaterOfTickAndCompletion) {
    const TimingCase& c = GetParam();
    ConnectNow();
    if (c.runTime > 0) {
        context->CommManager().ResponseTimeout(c.runTime);
        for (int i = 0; i < 50; ++i) {
            channel->Script.push_back({Answer::NoAnswer, {}});
        }
    }
    cycle->Interval(c.interval);
    std::vector<int64_t> starts;
    int seen = 0;
    cycle->Init(context, scmStart);
    for (int64_t now = 0; now <= 12000; ++now) {
        if (now > 0) {
            loop.Advance(1);
        } else {
            loop.RunUntilIdle();
        }
        if (c.changeAt > 0 && now == c.changeAt) {
            cycle->Interval(c.newInterval);
        }
        for (; seen < Reads(); ++seen) {
            starts.push_back(now);
        }
    }
    EXPECT_EQ(starts, c.starts);
    EXPECT_TRUE(messages->Boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CycleTimingTest,
    ::testing::Values(
        TimingCase{"CompletionBeforeTick", 5000, 0, 0, 0, {0, 5000, 10000}},
        TimingCase{"TickBeforeCompletion", 1000, 3000, 0, 0, {0, 3000, 6000, 9000, 12000}},
        TimingCase{"RunAsLongAsInterval", 2000, 2000, 0, 0, {0, 2000, 4000, 6000, 8000, 10000, 12000}},
        TimingCase{
            "ShorterIntervalRestartsCountdown", 5000, 0, 1000, 2000, {0, 3000, 5000, 7000, 9000, 11000}},
        TimingCase{"LongerInterval", 5000, 0, 4000, 6000, {0, 10000}}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

// What a start result does: 0 (connected) and 6 (connection pending) count as started, anything else
// switches the cycle off with a message.
struct StartCase {
    const char* name;
    bool connectFirst;
    bool channel;
    bool hostAdds;
    bool started;
    std::vector<std::string> events;
    std::vector<std::string> messages;
};

class CycleStartTest : public CycleTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(CycleStartTest, StartResult) {
    const StartCase& c = GetParam();
    if (c.connectFirst) {
        ConnectNow();
    } else if (c.channel) {
        Connect();
    }
    hostAddsRequests = c.hostAdds;
    cycle->Init(context, scmStart);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(MessageTexts(), c.messages);
    EXPECT_EQ(cycle->CyclicRefresh(), c.started ? 1 : 0);
    EXPECT_EQ(cycle->TimerEnabled(), c.started);
    EXPECT_EQ(cycle->CycleBusy(), c.started);
    loop.RunUntilIdle();
    EXPECT_EQ(Reads(), c.started ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CycleStartTest,
    ::testing::Values(StartCase{"Connected", true, true, true, true, {"add", "click 1"}, {}},
                      StartCase{"ConnectionPending", false, true, true, true, {"add", "click 1"}, {}},
                      StartCase{"NoRequests",
                                true,
                                true,
                                false,
                                false,
                                {"add", "click 0", "remove"},
                                {"The device data could not be read."}},
                      StartCase{"NoChannel",
                                false,
                                false,
                                true,
                                false,
                                {"click 0", "remove"},
                                {"The connection to the device could not be established."}}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(CycleTest, CompletionOfAnotherProcessChangesNothing) {
    ConnectNow();
    cycle->Init(context, scmStart);
    cycle->IPrivateProcess_OnProcessFinished("00000000-0000-0000-0000-000000000000", Variant::Boolean(true));
    EXPECT_TRUE(cycle->CycleBusy());
    EXPECT_TRUE(cycle->TimerEnabled());
    loop.RunUntilIdle();
    EXPECT_FALSE(cycle->CycleBusy());
    EXPECT_EQ(Reads(), 1);
}

TEST_F(CycleTest, SetCyclicRefreshSwitchesLikeTheBox) {
    ConnectNow();
    cycle->Init(context, scmStart);
    cycle->SetCyclicRefresh(1);
    EXPECT_EQ(events, (std::vector<std::string>{"add", "click 1"}));
    cycle->SetCyclicRefresh(0);
    EXPECT_EQ(events, (std::vector<std::string>{"add", "click 1", "click 0", "remove"}));
    EXPECT_FALSE(cycle->TimerEnabled());
    loop.Advance(20000);
    EXPECT_EQ(Reads(), 1);

    // 2 (grayed) and any number the box cannot hold switch off as well.
    for (int32_t off : {2, -1, 7}) {
        cycle->SetCyclicRefresh(1);
        loop.RunUntilIdle();
        events.clear();
        cycle->SetCyclicRefresh(off);
        EXPECT_EQ(events, (std::vector<std::string>{"click " + std::to_string(off == 2 ? 2 : 0), "remove"}))
            << off;
        EXPECT_FALSE(cycle->TimerEnabled());
    }
}

TEST_F(CycleTest, UserClickTogglesTheCycle) {
    ConnectNow();
    cycle->Init(context, scmDoNotStart);
    EXPECT_TRUE(events.empty());
    auto& box = cycle->Get<platform::ui::CheckBox>("chkCycle");
    cycle->ShowWindow();
    box.UserClick();
    EXPECT_EQ(events, (std::vector<std::string>{"add", "click 1"}));
    box.UserClick();
    EXPECT_EQ(events, (std::vector<std::string>{"add", "click 1", "click 0", "remove"}));
}

TEST_F(CycleTest, ChangeRequestsAddsAgainOnlyWhileChecked) {
    ConnectNow();
    cycle->ChangeRequests(); // before Init: no group
    cycle->Init(context, scmDoNotStart);
    cycle->ChangeRequests();
    EXPECT_TRUE(events.empty());
    cycle->SetCyclicRefresh(1);
    cycle->ChangeRequests();
    EXPECT_EQ(events, (std::vector<std::string>{"add", "click 1", "add"}));
}

TEST_F(CycleTest, SwitchedOffAndOnDuringARunWaitsQuietly) {
    ConnectNow();
    cycle->Init(context, scmStart);
    cycle->SetCyclicRefresh(0);
    // The run is still going: switching on again finds the group busy and adds nothing.
    events.clear();
    cycle->SetCyclicRefresh(1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(cycle->CyclicRefresh(), 1);
    // The late completion must not start a run on the emptied group nor report a failure.
    loop.Advance(20000);
    EXPECT_TRUE(messages->Boxes.empty());
    EXPECT_EQ(cycle->CyclicRefresh(), 1);
    EXPECT_EQ(Reads(), 1);
    // Switching off and on again starts the cycle as usual.
    cycle->SetCyclicRefresh(0);
    cycle->SetCyclicRefresh(1);
    loop.RunUntilIdle();
    EXPECT_EQ(Reads(), 2);
}

TEST_F(CycleTest, DynamicMarksFollowTheCycleAndCountEachCycleOnce) {
    ConnectNow();
    cycle->AutomateDynamicIcons(true);
    auto second = NewCycle();
    second->AutomateDynamicIcons(true);
    const std::vector<std::shared_ptr<clsDataElement>> members = {flow, memberA, memberB};

    cycle->Init(context, scmStart);
    for (const auto& e : members) {
        EXPECT_EQ(e->DynamicCounter, 1) << e->Name;
        EXPECT_TRUE(e->ParamDynamic()) << e->Name;
    }
    // The record node itself is not marked; its members are.
    EXPECT_EQ(record->DynamicCounter, 0);
    EXPECT_EQ(gui->Changed, (std::vector<std::string>{"TRANS/FLOW", "TRANS/REC/A", "TRANS/REC/B"}));

    // Repeated runs never count twice; a second cycle on the same elements does.
    loop.Advance(11000);
    second->Init(context, scmStart);
    EXPECT_EQ(flow->DynamicCounter, 2);
    cycle->SetCyclicRefresh(0);
    EXPECT_EQ(flow->DynamicCounter, 1);
    EXPECT_TRUE(flow->ParamDynamic());
    second->Clear();
    for (const auto& e : members) {
        EXPECT_EQ(e->DynamicCounter, 0) << e->Name;
        EXPECT_FALSE(e->ParamDynamic()) << e->Name;
    }
    // Checking again marks once more, and unchecking returns the counters.
    loop.RunUntilIdle();
    cycle->SetCyclicRefresh(1);
    EXPECT_EQ(memberA->DynamicCounter, 1);
    cycle->SetCyclicRefresh(0);
    EXPECT_EQ(memberA->DynamicCounter, 0);
}

TEST_F(CycleTest, WithoutDynamicIconsOnlyTheCycleFlagIsCleared) {
    ConnectNow();
    for (const auto& e : {flow, memberA, memberB}) {
        e->SetStatusFlag(ctlCycle::CycleStatusFlag | 0x4);
    }
    cycle->Init(context, scmStart);
    for (const auto& e : {flow, memberA, memberB}) {
        EXPECT_EQ(e->StatusFlags() & (ctlCycle::CycleStatusFlag | 0x4), 0x4) << e->Name;
        EXPECT_EQ(e->DynamicCounter, 0) << e->Name;
        EXPECT_FALSE(e->ParamDynamic()) << e->Name;
    }
    EXPECT_TRUE(gui->Changed.empty());
    // Switching off clears the flag again, on the elements of the last run.
    loop.RunUntilIdle();
    flow->SetStatusFlag(ctlCycle::CycleStatusFlag);
    cycle->SetCyclicRefresh(0);
    EXPECT_EQ(flow->StatusFlags() & ctlCycle::CycleStatusFlag, 0);
}

TEST_F(CycleTest, ClearStopsAndEndsTheGroup) {
    ConnectNow();
    cycle->AutomateDynamicIcons(true);
    cycle->Init(context, scmStart);
    cycle->Clear();
    EXPECT_EQ(events, (std::vector<std::string>{"add", "click 1", "click 0", "remove"}));
    EXPECT_EQ(flow->DynamicCounter, 0);
    EXPECT_FALSE(cycle->TimerEnabled());
    loop.Advance(20000);
    EXPECT_TRUE(messages->Boxes.empty());
    EXPECT_FALSE(cycle->CycleBusy());
    // A later Init makes a new group that runs again.
    const int readsBefore = Reads();
    const std::string oldId = cycle->TransGroup()->InvokeId();
    cycle->Init(context, scmStart);
    EXPECT_NE(cycle->TransGroup()->InvokeId(), oldId);
    loop.RunUntilIdle();
    EXPECT_EQ(Reads(), readsBefore + 1);
}

TEST_F(CycleTest, OperationsBeforeInitDoNothing) {
    cycle->SetCyclicRefresh(1);
    EXPECT_EQ(cycle->CyclicRefresh(), 1); // the box follows, nothing runs
    cycle->Clear();
    cycle->SetLanguage(1033);
    cycle->IPrivateProcess_OnProcessFinished("x", Variant::Boolean(true));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(cycle->TimerEnabled());
}

TEST_F(CycleTest, TerminateTakesBackTheDynamicMarks) {
    ConnectNow();
    cycle->AutomateDynamicIcons(true);
    cycle->Init(context, scmStart);
    cycle->Terminate();
    EXPECT_EQ(flow->DynamicCounter, 0);
}

TEST_F(CycleTest, PropertiesAreStoredOnlyWhenNotDefault) {
    platform::com::PropertyBag bag;
    cycle->Save(bag);
    EXPECT_TRUE(bag.Names().empty());
    EXPECT_EQ(cycle->Interval(), ctlCycle::DefaultInterval);

    cycle->Interval(4000);
    cycle->AutomateDynamicIcons(true);
    EXPECT_TRUE(cycle->PropertiesChanged());
    cycle->BackColor(0x00FF00);
    cycle->Save(bag);
    auto restored = std::make_shared<ctlCycle>();
    restored->Initialize();
    restored->Load(bag);
    EXPECT_EQ(restored->Interval(), 4000);
    EXPECT_TRUE(restored->AutomateDynamicIcons());
    EXPECT_EQ(restored->BackColor(), 0x00FF00u);
    EXPECT_EQ(restored->Get<platform::ui::CheckBox>("chkCycle").BackColor(), 0x00FF00u);
}

} // namespace
} // namespace views
