// Tests of the online-parameter processes: frame uploads and downloads, masked transfers, device
// commands, cancel, and the runtime's texts.
#include "platform/runtime/OnlineParameter.h"

#include "tests/platform/runtime/OnlineFakes.h"

#include <gtest/gtest.h>

namespace platform::runtime::testing {
namespace {

class OnlineParameterTest : public ::testing::Test, public OnlineFixtureBase {
protected:
    OnlineParameterTest() {
        context->SystemTag = "SYS1";
        context->DTMEvents(events);
        up = Add("PHYS/UP", 1, 16);
        up->Upload = true;
        down = Add("PHYS/DOWN", 1, 17);
        down->Download = true;
        down->Transient = com::Variant::ByteArray({0x42});
        cmd = Add("PHYS/FACTORY_RESET", 1, 18, 2);
        cmd->Command = true;
        cmd->Mode = 1;
    }
    OnlineParameter& Online() { return context->OnlineParameter(); }

    std::shared_ptr<RecordingDtmEvents> events = std::make_shared<RecordingDtmEvents>();
    std::shared_ptr<OnlineElement> up, down, cmd;
};

TEST_F(OnlineParameterTest, FrameUploadAndDownloadReportToTheFrame) {
    int32_t stateSeen = -1;
    ASSERT_TRUE(Online().UploadRequest("U1", ""));
    EXPECT_EQ(Online().TransferState(), tsUpload);
    EXPECT_FALSE(Online().DownloadRequest("D0", "")); // one transfer at a time
    stateSeen = Online().TransferState();
    loop.RunUntilIdle();
    EXPECT_EQ(stateSeen, tsUpload);
    EXPECT_EQ(Online().TransferState(), tsIdle);
    EXPECT_EQ(events->Log, (std::vector<std::string>{"upload SYS1 U1 ok"}));
    EXPECT_EQ(channel->Count("read:1/16"), 1);
    EXPECT_EQ(channel->Count("read:1/17"), 0);

    ASSERT_TRUE(Online().DownloadRequest("D1", "PHYS/"));
    EXPECT_EQ(Online().TransferState(), tsDownload);
    loop.RunUntilIdle();
    EXPECT_EQ(events->Log.back(), "download SYS1 D1 ok");
    EXPECT_EQ((channel->Memory[{1, 17}]), (std::vector<uint8_t>{0x42}));

    // A device error makes the outcome a failure.
    channel->Script = {{Answer::DeviceError, {0x80, 0xB6, 0x00}}};
    ASSERT_TRUE(Online().DownloadRequest("D2", ""));
    loop.RunUntilIdle();
    EXPECT_EQ(events->Log.back(), "download SYS1 D2 failed");

    // Cancelled: reported as failed, once.
    channel->Script = {{Answer::NoAnswer, {}}};
    ASSERT_TRUE(Online().UploadRequest("U2", ""));
    EXPECT_TRUE(Online().CancelAction("U2"));
    EXPECT_FALSE(Online().CancelAction("nothing"));
    loop.Advance(30000);
    EXPECT_EQ(events->Log.back(), "upload SYS1 U2 failed");
    EXPECT_EQ(events->Log.size(), 4u);
}

TEST_F(OnlineParameterTest, NoChannelStartsNothing) {
    context->CommManager().Communication(nullptr);
    EXPECT_FALSE(Online().UploadRequest("U", ""));
    EXPECT_FALSE(Online().StartTransfer("T", "", false, 16, 0, 0, sink));
    EXPECT_FALSE(Online().StartParameterTransfer("P", "PHYS/FACTORY_RESET", sink));
    EXPECT_EQ(Online().TransferState(), tsIdle);
    loop.RunUntilIdle();
    EXPECT_TRUE(events->Log.empty());
    EXPECT_TRUE(sink->Finished.empty());
}

TEST_F(OnlineParameterTest, MaskedTransferReadsTheMarkedElementsAndClearsTheirMark) {
    auto other = Add("PHYS/OTHER", 1, 19);
    auto lost = Add("PHYS/LOST", 1, 20);
    up->Flags = 16;
    cmd->Flags = 16;
    lost->Flags = 16;
    context->CommManager().OpenConnection();
    loop.RunUntilIdle();
    channel->Log.clear();
    channel->Script = {{}, {}, {Answer::CommunicationError, {}}};
    ASSERT_TRUE(Online().StartTransfer("T1", "", false, 16, 0, 0, sink));
    loop.RunUntilIdle();
    EXPECT_EQ(channel->Kinds(), (std::vector<std::string>{"read:1/16", "read:1/18", "read:1/20"}));
    EXPECT_EQ(up->Flags & 16, 0);
    EXPECT_EQ(cmd->Flags & 16, 0);
    EXPECT_EQ(lost->Flags & 16, 16); // no response: still marked
    EXPECT_EQ(lost->Flags & sfCommErrorBits, cecNoResponse);
    EXPECT_EQ(other->Flags, 0);
    ASSERT_EQ(sink->Finished.size(), 1u);
    EXPECT_EQ(sink->Finished[0], std::make_pair(std::string("T1"), false));
}

TEST_F(OnlineParameterTest, DeviceCommandIsWrittenAndReadBack) {
    EXPECT_FALSE(Online().StartParameterTransfer("P0", "PHYS/UP", sink)); // no device command
    EXPECT_FALSE(Online().StartParameterTransfer("P0", "PHYS/NONE", sink));
    cmd->Transient = com::Variant::ByteArray({0x00, 0x01});
    ASSERT_TRUE(Online().StartParameterTransfer("P1", "PHYS/FACTORY_RESET", sink));
    EXPECT_EQ(Online().TransferState(), tsIdle);
    EXPECT_TRUE(sink->Finished.empty());
    loop.RunUntilIdle();
    EXPECT_EQ(channel->Count("write:1/18"), 1);
    EXPECT_EQ(channel->Count("read:1/18"), 1);
    ASSERT_EQ(sink->Finished.size(), 1u);
    EXPECT_EQ(sink->Finished[0], std::make_pair(std::string("P1"), true));

    // Cancelled before it ran: the completion still comes.
    ASSERT_TRUE(Online().StartParameterTransfer("P2", "PHYS/FACTORY_RESET", sink));
    EXPECT_TRUE(Online().CancelTransfer("P2"));
    loop.RunUntilIdle();
    ASSERT_EQ(sink->Finished.size(), 2u);
    EXPECT_EQ(sink->Finished[1], std::make_pair(std::string("P2"), false));
}

TEST_F(OnlineParameterTest, RuntimeTextsInBothLanguages) {
    context->GUIManager().LanguageId(1033);
    const std::string english = context->GetText("cannot_start_param_upload");
    context->GUIManager().LanguageId(1031);
    const std::string german = context->GetText("cannot_start_param_upload");
    EXPECT_FALSE(english.empty());
    EXPECT_FALSE(german.empty());
    EXPECT_NE(english, german);
    EXPECT_EQ(context->GetText("no_such_key"), "no_such_key");
}

} // namespace
} // namespace platform::runtime::testing
