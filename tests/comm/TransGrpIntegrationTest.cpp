// Transaction groups and device commands of the real flowmeter model against the simulated device: one-shot
// and cyclic runs, completions only from the loop, and PHYS/FACTORY_RESET reaching the device.
#include "tests/comm/OnlineFixture.h"

#include "platform/runtime/TransactionGroup.h"

#include <gtest/gtest.h>

namespace {

using namespace comm::testing;
using datamodel::sfFailedMask;
using platform::runtime::crOk;
using platform::runtime::crPending;
using platform::runtime::sfRequestQueued;

class TransGrpIntegrationTest : public OnlineModelTest {
protected:
    // Starts the group as a view does, noting whether the completion came inside Start.
    int32_t Start(bool oneShot) {
        processSink->InsideStart = true;
        const int32_t result = group->Start(processSink, oneShot, oneShot);
        processSink->InsideStart = false;
        return result;
    }
    bool RunUntilCompletions(std::size_t count) {
        return RunUntil([&] { return processSink->Finished.size() >= count; });
    }
    devsim::ImageAddress AddressOf(const std::string& path) {
        auto e = Get(path);
        return {static_cast<uint8_t>(e->Slot), static_cast<uint8_t>(e->index)};
    }

    std::shared_ptr<platform::runtime::TransGrp> group = platform::runtime::NewTransGrp();
    std::shared_ptr<ProcessSink> processSink = std::make_shared<ProcessSink>();
};

// The paths of a cyclic view: two members of one record (read once per run), a value of another block.
const char* const CyclicPaths[] = {"TRANS/1/FlowVarAr/VOLUME_FLOW/Value",
                                   "TRANS/1/FlowVarAr/VOLUME_FLOW/Status", "FUNC/2/TOT/TOTAL/Value"};

TEST_F(TransGrpIntegrationTest, OneShotGroupReadsOnceAndConsumesItsRequests) {
    group->Init(*m_Context);
    // Views call OpenConnection, AddRequest and Start in one go, before the connection exists.
    EXPECT_EQ(group->OpenConnection(), crOk);
    for (const char* path : CyclicPaths) {
        group->AddRequest(Get(path), false);
    }
    group->AddRequest(nullptr, false);
    EXPECT_EQ(Start(true), crPending);
    EXPECT_TRUE(processSink->Finished.empty());
    ASSERT_TRUE(RunUntilCompletions(1));
    ASSERT_EQ(processSink->Finished.size(), 1u);
    EXPECT_EQ(processSink->Finished[0].invokeId, group->InvokeId());
    EXPECT_TRUE(processSink->Finished[0].success);
    EXPECT_FALSE(processSink->Finished[0].insideStart);
    EXPECT_EQ(device->ReadCount(AddressOf(CyclicPaths[0])), 1) << "one read for the record's two members";
    EXPECT_EQ(device->ReadCount(AddressOf(CyclicPaths[2])), 1);
    for (const char* path : CyclicPaths) {
        EXPECT_EQ(Get(path)->StatusFlags() & (sfFailedMask | sfRequestQueued), 0) << path;
    }
    EXPECT_EQ(Get(CyclicPaths[1])->DeviceValue, Variant::Byte(devsim::statusGood));
    EXPECT_EQ(Comm().GetProcessedElements(group->InvokeId()).size(), std::size(CyclicPaths));

    // Consumed: the next start has nothing to run and starts nothing.
    EXPECT_EQ(Start(true), platform::runtime::crNoRequests);
    loop.RunUntilIdle();
    EXPECT_EQ(processSink->Finished.size(), 1u);
    group->Exit();
}

// A cyclic group keeps its requests; each run reads the device's values of that moment, and the
// completion of a run comes from the loop even when the connection already stands.
TEST_F(TransGrpIntegrationTest, CyclicGroupReadsTheChangingFlowEachRun) {
    device->SetFlowProfile({.meanM3h = 0.3, .amplitudeM3h = 0.1, .periodMs = 4000.0});
    group->Init(*m_Context);
    ASSERT_EQ(group->OpenConnection(), crOk);
    for (const char* path : CyclicPaths) {
        group->AddRequest(Get(path), false);
    }
    const auto flow = Get(CyclicPaths[0]);
    std::vector<Variant> seen;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const int32_t started = Start(false);
        EXPECT_TRUE(started == crOk || started == crPending) << started;
        EXPECT_EQ(processSink->Finished.size(), static_cast<std::size_t>(run)) << "never inside Start";
        ASSERT_TRUE(RunUntilCompletions(static_cast<std::size_t>(run) + 1));
        EXPECT_TRUE(processSink->Finished.back().success);
        EXPECT_FALSE(processSink->Finished.back().insideStart);
        seen.push_back(flow->DeviceValue);
        EXPECT_EQ(device->ReadCount(AddressOf(CyclicPaths[0])), run + 1);
        loop.Advance(1000); // a quarter period: the flow moves
    }
    EXPECT_EQ(Start(false), crOk) << "connected now, and the requests were kept";
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    // Run 2 read at t = 2000 ms: 0.3 + 0.1 sin(pi) = 0.3.
    EXPECT_EQ(platform::com::CStr(seen[2]), "0.3");
    ASSERT_TRUE(RunUntilCompletions(4));
    EXPECT_EQ(group->Close(), 0);
    EXPECT_EQ(Start(false), platform::runtime::crNoRequests) << "Close dropped the requests";
    group->Exit();
}

// A run that fails at the device still ends once, failed, with the error on the element it concerns; the
// group runs again afterwards.
TEST_F(TransGrpIntegrationTest, DeviceErrorEndsTheRunAndTheNextRunWorks) {
    group->Init(*m_Context);
    for (const char* path : CyclicPaths) {
        group->AddRequest(Get(path), false);
    }
    device->InjectError(AddressOf(CyclicPaths[2]), {0x80, devsim::dpv1errReadError, 0});
    ASSERT_EQ(group->OpenConnection(), crOk);
    Start(false);
    ASSERT_TRUE(RunUntilCompletions(1));
    EXPECT_FALSE(processSink->Finished[0].success);
    EXPECT_EQ(Get(CyclicPaths[2])->StatusFlags() & sfFailedMask, 0x900000);
    EXPECT_EQ(Get(CyclicPaths[0])->StatusFlags() & sfFailedMask, 0);

    Start(false);
    ASSERT_TRUE(RunUntilCompletions(2));
    EXPECT_TRUE(processSink->Finished[1].success);
    EXPECT_EQ(Get(CyclicPaths[2])->StatusFlags() & sfFailedMask, 0);
    group->Exit();
}

// The device commands of PHYS/FACTORY_RESET, written by StartParameterTransfer, take effect in the device.
struct CommandCase {
    const char* name;
    int32_t value;
    std::function<void(devsim::SimulatedDevice&)> prepare;
    std::function<void(devsim::SimulatedDevice&)> check;
};

const CommandCase CommandCases[] = {
    {"WarmStart", 2506, [](devsim::SimulatedDevice&) {},
     [](devsim::SimulatedDevice& d) { EXPECT_NE(d.Memory("PHYS/DIAGNOSIS")[1] & devsim::diaWarmStart, 0); }},
    {"FactoryReset", 1,
     [](devsim::SimulatedDevice& d) { d.SetMemory("FUNC/1/AI/TAG_DESC", std::vector<uint8_t>(32, 'X')); },
     [](devsim::SimulatedDevice& d) {
         EXPECT_EQ(d.Memory("FUNC/1/AI/TAG_DESC"), d.Image().FindByName("FUNC/1/AI/TAG_DESC")->initial);
         EXPECT_NE(d.Memory("PHYS/DIAGNOSIS")[1] & devsim::diaColdStart, 0);
     }},
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class DeviceCommandTest : public TransGrpIntegrationTest,
                          public ::testing::WithParamInterface<CommandCase> {};

TEST_P(DeviceCommandTest, ReachesTheDeviceAndIsReadBack) {
    const CommandCase& c = GetParam();
    m_Context->User().UserLevel = 2; // the commands need the maintenance level
    c.prepare(*device);
    auto command = Get("PHYS/FACTORY_RESET");
    command->TransientValue = Variant::Long(c.value);
    const devsim::ImageAddress address = AddressOf("PHYS/FACTORY_RESET");

    processSink->InsideStart = true;
    ASSERT_TRUE(Online().StartParameterTransfer("command-1", "PHYS/FACTORY_RESET", processSink));
    processSink->InsideStart = false;
    ASSERT_TRUE(RunUntilCompletions(1));
    EXPECT_EQ(processSink->Finished[0].invokeId, "command-1");
    EXPECT_TRUE(processSink->Finished[0].success);
    EXPECT_FALSE(processSink->Finished[0].insideStart);

    EXPECT_EQ(device->WriteCount(address), 1);
    EXPECT_EQ(device->ReadCount(address), 1) << "read back after the write";
    const auto& log = device->RequestLog();
    auto write =
        std::find_if(log.begin(), log.end(), [](const auto& r) { return r.function == devsim::dpv1fnWrite; });
    ASSERT_NE(write, log.end());
    EXPECT_EQ(write->slot, address.slot);
    EXPECT_EQ(write->index, address.index);
    c.check(*device);
    EXPECT_EQ(command->StatusFlags() & (sfFailedMask | sfRequestQueued), 0)
        << std::hex << command->StatusFlags();

    // A command is no download parameter: the frame's download does not repeat it.
    EXPECT_FALSE(command->IPrivateDataElement_IsDownloadParam(*m_Context));
}

INSTANTIATE_TEST_SUITE_P(Commands, DeviceCommandTest, ::testing::ValuesIn(CommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
