// DTMMain against the simulated device through the frame's channel: the identity check on a matching and a
// mismatching device, and the shutdown handshakes with an active connection.
#include "apps/devsim/SimulatedDevice.h"
#include "apps/frame/core/DPV1Channel.h"
#include "apps/frame/core/FrameHost.h"
#include "dtm/DTMMain.h"
#include "platform/runtime/DTMContext.h"
#include "tests/dtm/DTMMainTestSupport.h"

#include <gtest/gtest.h>

namespace frame {
namespace {

using dtm::FdtState;

class DTMMainOnline : public ::testing::Test {
protected:
    void SetUp() override {
        platform::os::SetInstallFolder(DTM_TEST_INSTALL_DIR);
        m_Host = m_Frame->NewHost("FT-101");
        std::string error;
        ASSERT_TRUE(m_Host->CreateNew(&error)) << error;
        ASSERT_TRUE(m_Host->SetCommunication(&error)) << error;
    }
    void TearDown() override {
        m_Host.reset();
        m_Frame.reset();
    }
    dtm::DTMMain& Dtm() { return *m_Host->Dtm(); }
    // Starts an upload of one element and runs the loop until it ended; its success.
    bool UploadTag() {
        std::string error;
        const bool ok =
            m_Host->Call([&] { return Dtm().IDtmOnlineParameter_UploadRequest("a-1", "PHYS/TAG_DESC"); });
        EXPECT_TRUE(ok);
        EXPECT_TRUE(m_Frame->PumpUntil([&] { return m_Host->Count("OnUploadFinished") > 0; }, 60000));
        return !m_Host->Notifications().empty() && m_Host->Notifications().back().Success;
    }

    std::unique_ptr<FrameHost> m_Frame = std::make_unique<FrameHost>();
    std::shared_ptr<InstanceHost> m_Host;
};

TEST_F(DTMMainOnline, MatchingDeviceAsksNothing) {
    EXPECT_TRUE(UploadTag());
    EXPECT_TRUE(m_Frame->Messages().Boxes().empty());
    EXPECT_EQ(Dtm().State(), FdtState::Online);
}

TEST_F(DTMMainOnline, MismatchingDeviceAsksAndStopsUnlessNo) {
    struct Case {
        int answer;
        bool transferred;
    } cases[] = {{platform::runtime::vbYes, false}, {platform::runtime::vbNo, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        TearDown();
        m_Frame = std::make_unique<FrameHost>();
        SetUp();
        m_Frame->Device().Faults().otherIdentity = true;
        m_Frame->Messages().QueueAnswer(c.answer);
        EXPECT_EQ(UploadTag(), c.transferred);
        ASSERT_EQ(m_Frame->Messages().Boxes().size(), 1u);
        EXPECT_EQ(m_Frame->Messages().Boxes()[0].buttons, 52);
    }
}

TEST_F(DTMMainOnline, DeviceIdWithBlanksMatchesTheTrimmedSubDeviceType) {
    std::vector<uint8_t> id(16, ' ');
    const std::string text = "  Tarvo III";
    std::copy(text.begin(), text.end(), id.begin());
    m_Frame->Device().SetMemory("PHYS/DEVICE_ID", id);
    EXPECT_TRUE(UploadTag());
    EXPECT_TRUE(m_Frame->Messages().Boxes().empty());
}

TEST_F(DTMMainOnline, ActiveShutdownNotifiesWhenTheDisconnectEnded) {
    ASSERT_TRUE(UploadTag());
    ASSERT_TRUE(Dtm().Context()->CommManager().IsActive());
    const int before = m_Host->Count("OnPreparedToReleaseCommunication");
    ASSERT_TRUE(m_Host->Call([&] { return Dtm().IDtm_PrepareToReleaseCommunication(); }));
    EXPECT_EQ(Dtm().DisconnectInvokeId().size(), 36u);
    EXPECT_EQ(m_Host->Count("OnPreparedToReleaseCommunication"), before); // not yet
    // A completion of another process changes nothing.
    Dtm().IPrivateProcess_OnProcessFinished("00000000-0000-0000-0000-000000000000", platform::com::Variant());
    EXPECT_EQ(Dtm().DisconnectInvokeId().size(), 36u);
    ASSERT_TRUE(m_Frame->PumpUntil([&] { return m_Host->Count("OnPreparedToReleaseCommunication") > before; },
                                   10000));
    EXPECT_TRUE(Dtm().DisconnectInvokeId().empty());
    EXPECT_FALSE(Dtm().Context()->CommManager().IsActive());
    EXPECT_EQ(m_Host->Notifications().back().CallDepth, 0); // from the loop, not inside a frame call
    std::string error;
    ASSERT_TRUE(m_Host->Release(&error)) << error;
    m_Frame->Pump();
    EXPECT_EQ(m_Host->Dtm(), nullptr); // released after the call returned, never inside it
}

TEST_F(DTMMainOnline, PrepareToReleaseWhileOnlineEndsTheConnection) {
    ASSERT_TRUE(UploadTag());
    ASSERT_TRUE(Dtm().Context()->CommManager().IsActive());
    std::weak_ptr<dtm::DTMMain> weak = m_Host->Dtm();
    ASSERT_TRUE(m_Host->Call([&] { return Dtm().IDtm_PrepareToRelease(); }));
    EXPECT_EQ(m_Host->Count("OnPreparedToRelease"), 1);
    EXPECT_EQ(m_Host->Notifications().back().CallDepth, 1); // inside the call
    EXPECT_TRUE(weak.expired());                            // dropped once the call had returned
    m_Frame->PumpUntil([] { return false; }, 100);
}

TEST_F(DTMMainOnline, SaveRequestInsideReleaseIsAnsweredAfterTheCall) {
    ASSERT_TRUE(m_Host->Call(
        [&] { return Dtm().IDtmParameter_SetParameters("", dtm::testing::TagDocument("NEW")); }));
    std::string error;
    ASSERT_TRUE(m_Host->ReleaseCommunication(&error)) << error;
    ASSERT_TRUE(m_Host->Release(&error)) << error;
    ASSERT_EQ(m_Host->Count("SaveRequest"), 1);
    EXPECT_EQ(m_Host->SavesDone(), 1);
    EXPECT_GT(m_Host->SavedBag().Count(), 0u);
}

} // namespace
} // namespace frame
