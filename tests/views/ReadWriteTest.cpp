#include "views/framework/ctlReadWrite.h"

#include "platform/com/PropertyBag.h"
#include "tests/views/CycleTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace views {
namespace {

using datamodel::clsDataElement;
using platform::com::Variant;
using testing::OnlineContextFixture;

const std::string ConnectError = "The connection to the device could not be established.";
const std::string ReadError = "The device data could not be read.";
const std::string WriteError = "The device data could not be written.";

// A read/write control whose host reads two elements and, when it answers writes, writes the first.
class ReadWriteTest : public ::testing::Test, public OnlineContextFixture {
protected:
    ReadWriteTest() {
        flow = Add("TRANS/FLOW", 2, 20);
        unit = Add("TRANS/UNIT", 2, 21);
        rw = std::make_shared<ctlReadWrite>();
        rw->Initialize();
        rw->InitNew();
        rw->OnAddReadRequests.Connect([this](const ctlReadWrite::TransGrpPtr& group) {
            events.push_back("read");
            group->AddRequest(flow, false);
            group->AddRequest(unit, false);
        });
        rw->OnAddWriteRequests.Connect([this](const ctlReadWrite::TransGrpPtr& group) {
            events.push_back("write");
            if (hostAnswersWrites) {
                group->AddRequest(flow, true);
            }
        });
    }

    std::vector<std::string> Sent() {
        loop.RunUntilIdle();
        std::vector<std::string> sent;
        for (const std::string& kind : channel->Kinds()) {
            if (kind.rfind("read:2/", 0) == 0 || kind.rfind("write:2/", 0) == 0) {
                sent.push_back(kind);
            }
        }
        return sent;
    }

    std::shared_ptr<clsDataElement> flow, unit;
    std::shared_ptr<ctlReadWrite> rw;
    std::vector<std::string> events;
    bool hostAnswersWrites = true;
};

struct InitCase {
    const char* name;
    int16_t mode;
    bool channel;
    std::vector<std::string> events;
    std::vector<std::string> messages;
    std::vector<std::string> sent;
};

class ReadWriteInitTest : public ReadWriteTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(ReadWriteInitTest, InitReadsAsTheModeSays) {
    const InitCase& c = GetParam();
    if (c.channel) {
        Connect();
    }
    rw->Init(context, c.mode);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(MessageTexts(), c.messages);
    EXPECT_EQ(Sent(), c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadWriteInitTest,
    ::testing::Values(
        InitCase{
            "IfConnectedWithChannel", srmReadIfConnected, true, {"read"}, {}, {"read:2/20", "read:2/21"}},
        InitCase{"IfConnectedWithoutChannel", srmReadIfConnected, false, {}, {}, {}},
        InitCase{"ReadWithoutChannel", srmRead, false, {}, {ConnectError}, {}},
        InitCase{"ReadWithChannel", srmRead, true, {"read"}, {}, {"read:2/20", "read:2/21"}},
        InitCase{"DoNotRead", srmDoNotRead, true, {}, {}, {}}),
    [](const ::testing::TestParamInfo<InitCase>& info) { return std::string(info.param.name); });

TEST_F(ReadWriteTest, ReadButtonRaisesReadRequestsAndIgnoresAClickWhileBusy) {
    Connect();
    rw->Init(context, srmDoNotRead);
    rw->ShowWindow();
    auto& read = rw->Get<platform::ui::CommandButton>("cmdRead");
    read.UserClick();
    read.UserClick(); // the first run still goes on
    EXPECT_EQ(events, (std::vector<std::string>{"read"}));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"read:2/20", "read:2/21"}));
    // Once the run ended, a read runs again: the one-shot run consumed the requests, the host adds them anew.
    EXPECT_FALSE(rw->ReadParameter()); // False even though the read started
    EXPECT_EQ(events, (std::vector<std::string>{"read", "read"}));
    EXPECT_EQ(Sent().size(), 4u);
    EXPECT_TRUE(messages->Boxes.empty());
}

TEST_F(ReadWriteTest, WriteRaisesWriteRequestsAndStartsTheGroup) {
    Connect();
    rw->Init(context, srmDoNotRead);
    EXPECT_FALSE(rw->WriteParameter());
    EXPECT_EQ(events, (std::vector<std::string>{"write"}));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"write:2/20"}));
    EXPECT_TRUE(messages->Boxes.empty());
}

TEST_F(ReadWriteTest, WriteThatNoHostAnswersFailsToStartWithTheWriteMessage) {
    Connect();
    hostAnswersWrites = false;
    rw->Init(context, srmDoNotRead);
    rw->WriteParameter();
    EXPECT_EQ(events, (std::vector<std::string>{"write"}));
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{WriteError}));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(rw->TransGroup()->Busy(), 0);
}

// With AutoDownloadNeeded a write downloads the elements flagged 0x20 instead of running the group.
struct DownloadCase {
    const char* name;
    bool channel;
    bool otherTransferRunning;
    std::vector<std::string> messages;
    std::vector<std::string> sent;
};

class ReadWriteDownloadTest : public ReadWriteTest, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(ReadWriteDownloadTest, AutomaticDownload) {
    const DownloadCase& c = GetParam();
    auto marked = Add("TRANS/MARKED", 2, 40);
    marked->SetStatusFlag(ctlReadWrite::DownloadStatusMask);
    if (c.channel) {
        Connect();
    }
    rw->AutoDownloadNeeded(true);
    rw->Init(context, srmDoNotRead);
    auto other = std::make_shared<platform::runtime::testing::RecordingProcess>();
    if (c.otherTransferRunning) {
        ASSERT_TRUE(context->OnlineParameter().StartTransfer("other", "", false, 0x20, 0, 0, other));
    }
    rw->WriteParameter();
    EXPECT_TRUE(events.empty()); // the host is not asked for write requests
    EXPECT_EQ(MessageTexts(), c.messages);
    EXPECT_EQ(Sent(), c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadWriteDownloadTest,
    ::testing::Values(DownloadCase{"Started", true, false, {}, {"write:2/40"}},
                      DownloadCase{"NoChannel", false, false, {ConnectError}, {}},
                      DownloadCase{"AnotherTransferRuns", true, true, {WriteError}, {"read:2/40"}}),
    [](const ::testing::TestParamInfo<DownloadCase>& info) { return std::string(info.param.name); });

TEST_F(ReadWriteTest, AutomaticDownloadLeavesReadsAlone) {
    Connect();
    rw->AutoDownloadNeeded(true);
    rw->Init(context, srmDoNotRead);
    rw->ReadParameter();
    EXPECT_EQ(events, (std::vector<std::string>{"read"}));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"read:2/20", "read:2/21"}));
}

TEST_F(ReadWriteTest, ReadWithoutConnectionShowsTheConnectMessage) {
    rw->Init(context, srmDoNotRead);
    rw->ReadParameter();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{ConnectError}));
}

TEST_F(ReadWriteTest, ReadThatCannotStartClosesTheGroup) {
    Connect();
    rw->Init(context, srmDoNotRead);
    rw->OnAddReadRequests.DisconnectAll();
    rw->OnAddReadRequests.Connect([this](const ctlReadWrite::TransGrpPtr& group) {
        group->AddRequest(flow, false);
        // A group the runtime has ended refuses to start (result 4).
        group->Exit();
    });
    rw->ReadParameter();
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{ReadError}));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ReadWriteTest, WriteNeedsAUserAboveTheLowestLevel) {
    rw->Init(context, srmDoNotRead);
    auto& read = rw->Get<platform::ui::CommandButton>("cmdRead");
    auto& write = rw->Get<platform::ui::CommandButton>("cmdWrite");
    struct Case {
        int32_t level;
        bool enable;
        bool readEnabled;
        bool writeEnabled;
    };
    for (const Case& c : {Case{0, true, true, false}, Case{1, true, true, true}, Case{2, false, false, false},
                          Case{0, false, false, false}}) {
        context->User().UserLevel = c.level;
        rw->EnableControls(c.enable);
        EXPECT_EQ(read.Enabled(), c.readEnabled) << c.level << c.enable;
        EXPECT_EQ(write.Enabled(), c.writeEnabled) << c.level << c.enable;
    }
}

TEST_F(ReadWriteTest, OptionAndSizeLayTheButtonsOut) {
    auto& read = rw->Get<platform::ui::CommandButton>("cmdRead");
    auto& write = rw->Get<platform::ui::CommandButton>("cmdWrite");
    for (int32_t option : {0, 1, 2, 3}) {
        rw->ReadWriteOption(option);
        EXPECT_EQ(read.Visible(), option != 0) << option;
        EXPECT_EQ(write.Visible(), option != 0) << option;
    }
    rw->SetExtent(6510, 500);
    EXPECT_FLOAT_EQ(read.Width(), 2910);
    EXPECT_FLOAT_EQ(write.Width(), 2910);
    EXPECT_FLOAT_EQ(read.Left(), 0);
    EXPECT_FLOAT_EQ(write.Left(), 3600);
    EXPECT_FLOAT_EQ(read.Height(), 500);
    EXPECT_FLOAT_EQ(write.Height(), 500);
}

TEST_F(ReadWriteTest, PropertiesAreStoredOnlyWhenNotDefault) {
    platform::com::PropertyBag bag;
    rw->Save(bag);
    EXPECT_TRUE(bag.Names().empty());
    EXPECT_EQ(rw->ReadWriteOption(), ctlReadWrite::DefaultReadWriteOption);

    rw->ReadWriteOption(0);
    rw->AutoDownloadNeeded(true);
    rw->Save(bag);
    auto restored = std::make_shared<ctlReadWrite>();
    restored->Initialize();
    restored->Load(bag);
    EXPECT_EQ(restored->ReadWriteOption(), 0);
    EXPECT_TRUE(restored->AutoDownloadNeeded());
    EXPECT_FALSE(restored->Get<platform::ui::CommandButton>("cmdRead").Visible());
}

TEST_F(ReadWriteTest, BeforeInitNothingRuns) {
    Connect();
    rw->ReadParameter();
    rw->WriteParameter();
    rw->Clear();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(messages->Boxes.empty());
}

} // namespace
} // namespace views
