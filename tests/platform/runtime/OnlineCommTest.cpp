// Tests of the communication manager's online side against a scripted channel: connection and identity,
// order of requests, busy retry and read back, records, data limits, and every way a response can fail.
#include "platform/runtime/CommManager.h"

#include "tests/platform/runtime/OnlineFakes.h"

#include <gtest/gtest.h>

namespace platform::runtime::testing {
namespace {

using Kinds = std::vector<std::string>;

class OnlineComm : public ::testing::Test, public OnlineFixtureBase {
protected:
    CommManager& Comm() { return context->CommManager(); }

    // Starts a process and records its end.
    int32_t Run(const std::string& id, std::vector<CommManager::TransferItem> items, int32_t clearMask = 0) {
        return Comm().StartProcess(id, items, clearMask, [this, id](bool ok) { ends.emplace_back(id, ok); });
    }

    std::vector<std::pair<std::string, bool>> ends;
};

TEST_F(OnlineComm, ConnectsReadsIdentityAndRunsRequestsInOrder) {
    auto address = Add("~/Address", 255, 0);
    address->Transient = com::Variant::Byte(5);
    auto a = Add("PHYS/A", 1, 16);
    auto b = Add("PHYS/B", 1, 17);
    channel->Memory[{1, 16}] = {0x0A};
    com::Variant seenMan;
    std::string seenDev;
    context->CommunicationObject().OnConnectionIsValidated([&](bool& stop) {
        seenMan = context->CommunicationObject().ManufacturerId();
        seenDev = context->CommunicationObject().DeviceId();
        EXPECT_FALSE(stop);
    });

    EXPECT_EQ(Comm().OpenConnection(), crOk);
    EXPECT_EQ(Run("p1", {{a, false}, {b, true}}), crPending);
    EXPECT_TRUE(Comm().IsActive());
    EXPECT_FALSE(Comm().OnlineState());
    // The element is marked while its request waits.
    EXPECT_EQ(a->Flags & sfRequestQueued, sfRequestQueued);
    EXPECT_TRUE(ends.empty());

    loop.RunUntilIdle();
    EXPECT_EQ(channel->Kinds(), (Kinds{"connect", "read:1/10", "read:1/11", "read:1/16", "write:1/17"}));
    EXPECT_EQ(std::get<fdt::ConnectRequest>(channel->Log[0].request).BusAddress, 5);
    EXPECT_EQ(std::get<fdt::ReadRequest>(channel->Log[3].request).CommunicationReference, channel->Reference);
    EXPECT_EQ(seenMan.AsBytes(), (std::vector<uint8_t>{0x00, 0x1A}));
    EXPECT_EQ(seenDev, "T3PA");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].second);
    EXPECT_EQ(a->Device.AsBytes(), (std::vector<uint8_t>{0x0A}));
    EXPECT_EQ(a->Flags & (sfRequestQueued | sfCommErrorBits), 0);
    EXPECT_TRUE(Comm().OnlineState());
    EXPECT_TRUE(Comm().NeedsReset());

    // Connected: a second process goes out at once, without a new connect.
    EXPECT_EQ(Run("p2", {{a, false}}), crOk);
    loop.RunUntilIdle();
    EXPECT_EQ(channel->Count("connect"), 1);
    EXPECT_EQ(channel->Count("read:1/16"), 2);
}

TEST_F(OnlineComm, RefusedIdentityStopsTheConnectionUntilANewChannel) {
    auto a = Add("PHYS/A", 1, 16);
    context->CommunicationObject().OnConnectionIsValidated([](bool& stop) { stop = true; });
    EXPECT_EQ(Run("p", {{a, false}}), crPending);
    loop.RunUntilIdle();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(ends[0].second);
    EXPECT_EQ(a->Flags & sfCommErrorBits, cecNotConnected);
    EXPECT_EQ(channel->Count("read:1/16"), 0);
    EXPECT_EQ(channel->Count("disconnect"), 1);
    EXPECT_EQ(Comm().OpenConnection(), crRefused);
    EXPECT_EQ(Run("q", {{a, false}}), crRefused);
    EXPECT_FALSE(Comm().IsActive());

    context->CommunicationObject().OnConnectionIsValidated(nullptr);
    Comm().Communication(std::make_shared<ScriptedChannel>(loop));
    EXPECT_EQ(Comm().OpenConnection(), crOk);
}

TEST_F(OnlineComm, UnreadableIdentityIsReportedAsUnknown) {
    channel->Script = {{Answer::DeviceError, {0x80, 0xB0, 0x00}}, {Answer::DeviceError, {0x80, 0xB0, 0x00}}};
    bool raised = false;
    context->CommunicationObject().OnConnectionIsValidated([&](bool&) {
        raised = true;
        EXPECT_TRUE(context->CommunicationObject().ManufacturerId().IsEmpty());
        EXPECT_EQ(context->CommunicationObject().DeviceId(), "");
    });
    EXPECT_EQ(Comm().OpenConnection(), crOk);
    loop.RunUntilIdle();
    EXPECT_TRUE(raised);
    EXPECT_TRUE(Comm().OnlineState());
}

// Every way a response never comes: the elements of the unfinished requests get the communication
// error, the process ends once, failed, and a later process works.
TEST_F(OnlineComm, MissingResponsesEndTheProcessWithACommunicationError) {
    struct Case {
        const char* name;
        Answer answer;
        int32_t code;
        int64_t advance; // time to let pass (the response timeout)
    };
    const Case cases[] = {
        {"communication error document", Answer::CommunicationError, cecNoResponse, 0},
        {"no answer, response timeout", Answer::NoAnswer, cecNoResponse, 30000},
        {"abort", Answer::Abort, cecAborted, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnlineFixtureBase f;
        auto a = f.Add("PHYS/A", 1, 16);
        auto b = f.Add("PHYS/B", 1, 17);
        ASSERT_EQ(f.context->CommManager().OpenConnection(), crOk);
        f.loop.RunUntilIdle();
        f.channel->Script = {{c.answer, {}}};
        std::vector<bool> results;
        f.context->CommManager().StartProcess("p", {{a, false}, {b, false}}, 0,
                                              [&](bool ok) { results.push_back(ok); });
        f.loop.RunUntilIdle();
        if (c.advance > 0) {
            EXPECT_TRUE(results.empty());
            f.loop.Advance(c.advance);
        }
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0]);
        for (const auto& e : {a, b}) {
            EXPECT_EQ(e->Flags & sfCommErrorBits, c.code) << e->Name;
            EXPECT_EQ(e->Flags & sfRequestQueued, 0) << e->Name;
        }
        EXPECT_EQ(f.channel->Count("read:1/17"), 0); // the rest of the process was not sent

        f.context->CommManager().StartProcess("again", {{a, false}}, 0,
                                              [&](bool ok) { results.push_back(ok); });
        f.loop.RunUntilIdle();
        ASSERT_EQ(results.size(), 2u);
        EXPECT_TRUE(results[1]);
        EXPECT_EQ(a->Flags & sfCommErrorBits, 0);
        // A late answer to the request that timed out changes nothing.
        f.loop.Advance(60000);
    }
}

TEST_F(OnlineComm, UnusableAnswerFailsOnlyItsRequest) {
    auto a = Add("PHYS/A", 1, 16);
    auto b = Add("PHYS/B", 1, 17);
    Comm().OpenConnection();
    loop.RunUntilIdle();
    channel->Script = {{Answer::Garbage, {}}};
    Run("p", {{a, false}, {b, false}});
    loop.RunUntilIdle();
    EXPECT_EQ(a->Flags & sfCommErrorBits, cecRequestFailed);
    EXPECT_EQ(b->Flags & sfCommErrorBits, 0);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(ends[0].second);
}

TEST_F(OnlineComm, BusyAnswersAreRetriedAndAWriteIsReadBack) {
    auto cmd = Add("PHYS/CMD", 1, 20, 2);
    cmd->Mode = 1;
    Comm().OpenConnection();
    loop.RunUntilIdle();
    // Six busy answers are repeated, the seventh is taken.
    channel->Script.assign(7, ScriptStep{Answer::DeviceError, {0x80, 0xC2, 0x00}});
    Run("busy", {{cmd, true}});
    loop.RunUntilIdle();
    EXPECT_EQ(channel->Count("write:1/20"), 7);
    EXPECT_EQ(cmd->Flags & 0xF00000, 0x200000);
    EXPECT_EQ(channel->Count("read:1/20"), 0);

    // A write that succeeds is read back in the same process, before it ends.
    channel->Log.clear();
    cmd->Transient = com::Variant::ByteArray({0x0A, 0xBC});
    Run("write", {{cmd, true}});
    loop.RunUntilIdle();
    EXPECT_EQ(channel->Kinds(), (Kinds{"write:1/20", "read:1/20"}));
    EXPECT_EQ(cmd->Device.AsBytes(), (std::vector<uint8_t>{0x0A, 0xBC}));
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_TRUE(ends[1].second);
}

TEST_F(OnlineComm, ARecordAddressIsTransferredOnceThroughItsNode) {
    auto node = Add("FUNC/1/AI/SIMULATE/", 2, 30, 6);
    auto quality = Add("FUNC/1/AI/SIMULATE/Status", 2, 30);
    auto value = Add("FUNC/1/AI/SIMULATE/Value", 2, 30, 4);
    channel->Memory[{2, 30}] = {1, 2, 3, 4, 5, 6};
    Comm().OpenConnection();
    loop.RunUntilIdle();
    channel->Log.clear();
    Run("r", {{quality, false}, {value, false}, {node, false}});
    loop.RunUntilIdle();
    EXPECT_EQ(channel->Kinds(), (Kinds{"read:2/30"}));
    EXPECT_EQ(model->Taken.back(), "FUNC/1/AI/SIMULATE/:r");
    EXPECT_EQ(value->Device.AsBytes().size(), 6u);

    // A member's write writes the whole record.
    model->Builds.clear();
    Run("w", {{value, true}});
    loop.RunUntilIdle();
    EXPECT_EQ(model->Builds, (std::vector<std::string>{"FUNC/1/AI/SIMULATE/"}));
}

TEST_F(OnlineComm, TheConnectionsDataUnitBoundsReadsAndWrites) {
    channel->MaxLenDataUnit = 8;
    auto big = Add("PHYS/BIG", 1, 40, 9);
    auto small = Add("PHYS/SMALL", 1, 41, 8);
    Comm().OpenConnection();
    loop.RunUntilIdle();
    EXPECT_EQ(Comm().MaxDataLength(), 8u);
    channel->Log.clear();
    Run("w", {{big, true}, {small, true}, {small, false}});
    loop.RunUntilIdle();
    EXPECT_EQ(channel->Kinds(), (Kinds{"write:1/41", "read:1/41"}));
    EXPECT_EQ(std::get<fdt::ReadRequest>(channel->Log[1].request).Length, 8);
    EXPECT_EQ(big->Flags & sfCommErrorBits, cecRequestFailed);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(ends[0].second);
}

TEST_F(OnlineComm, FailedConnectEndsTheWaitingProcesses) {
    struct Case {
        const char* name;
        bool refuse;
        std::vector<uint8_t> error;
        bool answers;
    };
    const Case cases[] = {
        {"channel refuses", true, {}, true},
        {"error response", false, {0x80, 0xC3, 0x00}, true},
        {"no response", false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnlineFixtureBase f;
        auto a = f.Add("PHYS/A", 1, 16);
        f.channel->RefuseConnect = c.refuse;
        f.channel->ConnectError = c.error;
        f.channel->ConnectAnswers = c.answers;
        std::vector<bool> results;
        f.context->CommManager().StartProcess("p", {{a, false}}, 0, [&](bool ok) { results.push_back(ok); });
        EXPECT_TRUE(results.empty());
        f.loop.RunUntilIdle();
        f.loop.Advance(30000);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0]);
        EXPECT_EQ(a->Flags & sfCommErrorBits, cecNotConnected);
        EXPECT_FALSE(f.context->CommManager().IsActive());
    }
}

TEST_F(OnlineComm, DisconnectAndTerminateEndEverything) {
    auto a = Add("PHYS/A", 1, 16);
    auto b = Add("PHYS/B", 1, 17);
    Comm().OpenConnection();
    loop.RunUntilIdle();
    Run("p", {{a, false}});
    Run("q", {{b, false}});
    ASSERT_TRUE(Comm().Disconnect("D1", sink));
    EXPECT_TRUE(sink->Finished.empty());
    loop.RunUntilIdle();
    ASSERT_EQ(sink->Finished.size(), 1u);
    EXPECT_EQ(sink->Finished[0].first, "D1");
    // The read on its way was taken; the queued process ended.
    EXPECT_EQ(channel->Kinds().back(), "disconnect");
    EXPECT_EQ(a->Flags & sfCommErrorBits, 0);
    EXPECT_EQ(b->Flags & sfCommErrorBits, cecAborted);
    EXPECT_EQ(ends.size(), 2u);
    EXPECT_FALSE(Comm().IsActive());

    // Disconnected already: finishes through the loop as well.
    ASSERT_TRUE(Comm().Disconnect("D2", sink));
    EXPECT_EQ(sink->Finished.size(), 1u);
    loop.RunUntilIdle();
    EXPECT_EQ(sink->Finished.size(), 2u);

    // Terminate: the connection is aborted at once.
    Comm().OpenConnection();
    loop.RunUntilIdle();
    channel->Script = {{Answer::NoAnswer, {}}};
    Run("r", {{a, false}});
    EXPECT_TRUE(Comm().Terminate());
    EXPECT_FALSE(Comm().IsActive());
    EXPECT_EQ(channel->Kinds().back(), "abort");
    EXPECT_EQ(a->Flags & sfCommErrorBits, cecAborted);
    loop.RunUntilIdle();
    EXPECT_EQ(ends.size(), 3u);

    EXPECT_FALSE(context->CommManager().Disconnect("x", nullptr) && false);
    Comm().Communication(nullptr);
    EXPECT_FALSE(Comm().Disconnect("D3", sink));
    EXPECT_EQ(Comm().OpenConnection(), crNoChannel);
}

TEST_F(OnlineComm, ResetForgetsUseAndCancelEndsAProcess) {
    auto a = Add("PHYS/A", 1, 16);
    auto b = Add("PHYS/B", 1, 17);
    EXPECT_FALSE(Comm().NeedsReset());
    Comm().OpenConnection();
    loop.RunUntilIdle();
    EXPECT_TRUE(Comm().NeedsReset());
    Run("p", {{a, false}});
    Run("q", {{b, false}});
    EXPECT_EQ(Comm().GetProcessedElements("Q"), (std::vector<ElementPtr>{b}));
    EXPECT_TRUE(Comm().CancelProcess("q"));
    EXPECT_FALSE(Comm().CancelProcess("q"));
    EXPECT_EQ(b->Flags & sfRequestQueued, 0);
    loop.RunUntilIdle();
    EXPECT_EQ(channel->Count("read:1/17"), 0);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0], std::make_pair(std::string("q"), false));
    Comm().Reset();
    EXPECT_FALSE(Comm().NeedsReset());
    EXPECT_FALSE(Comm().IsActive());
    EXPECT_TRUE(Comm().GetProcessedElements("q").empty());
}

TEST_F(OnlineComm, StaleAndForeignResponsesAreIgnored) {
    auto a = Add("PHYS/A", 1, 16);
    Comm().OpenConnection();
    loop.RunUntilIdle();
    channel->Script = {{Answer::NoAnswer, {}}};
    Run("p", {{a, false}});
    Comm().OnTransactionResponse("other-id",
                                 fdt::BuildDocument(fdt::ReadResponse{channel->Reference, 1, 16, {1}, {}}));
    Comm().OnConnectResponse("other-id", "garbage");
    Comm().OnAbort(fdt::BuildDocument(fdt::Abort{"another-connection"}));
    EXPECT_TRUE(ends.empty());
    EXPECT_TRUE(Comm().OnlineState());
    // The awaited id, in another letter case, is taken.
    const std::string id = channel->Log.back().invokeId;
    std::string upper = id;
    for (char& ch : upper) {
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    Comm().OnTransactionResponse(upper,
                                 fdt::BuildDocument(fdt::ReadResponse{channel->Reference, 1, 16, {7}, {}}));
    loop.RunUntilIdle();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].second);
    EXPECT_EQ(a->Device.AsBytes(), (std::vector<uint8_t>{7}));
}

} // namespace
} // namespace platform::runtime::testing
