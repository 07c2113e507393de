// The FDT state machine: every call of the frame in every state of an instance. Nothing crashes, and a call
// that is refused (false or an empty text) changes nothing.
#include "apps/devsim/SimulatedDevice.h"
#include "apps/frame/core/DPV1Channel.h"
#include "apps/frame/core/FrameHost.h"
#include "dtm/DTMMain.h"
#include "platform/runtime/DTMContext.h"
#include "tests/dtm/DTMMainTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace frame {
namespace {

using dtm::DTMMain;
using dtm::FdtState;
using dtm::testing::DeviceTypeDocument;
using dtm::testing::TagDocument;
using dtm::testing::UserDocument;

const std::string FunctionCall =
    "<FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\"><FunctionCall functionId=\"1\"/></FDT>";

class StateSweep : public ::testing::Test {
protected:
    void SetUp() override {
        platform::os::SetInstallFolder(DTM_TEST_INSTALL_DIR);
        m_Host = m_Frame.NewHost("FT-101");
    }
    void TearDown() override {
        m_Dtm.reset();
        m_Host.reset();
    }

    // A fresh instance brought into the state along the FDT order.
    std::shared_ptr<DTMMain> Reach(FdtState target) {
        auto dtm = DTMMain::Create();
        dtm->Context()->Loop(&m_Frame.Loop());
        dtm->Context()->MessageBoxService(m_Frame.MessageService());
        auto step = [&](FdtState state, const std::function<bool()>& call) {
            if (dtm->State() != target) {
                EXPECT_TRUE(call()) << dtm::FdtStateName(state);
            }
        };
        if (target == FdtState::Up) {
            return dtm;
        }
        if (target == FdtState::ExistingCreated) {
            dtm->Class_InitProperties();
            dtm->IDtm_InitNew(DeviceTypeDocument());
            return dtm;
        }
        step(FdtState::NewCreated, [&] { return dtm->Class_InitProperties(); });
        step(FdtState::NewEnabled, [&] { return dtm->IDtm_Environment("FT-101", m_Host); });
        step(FdtState::Running, [&] { return dtm->IDtm_InitNew(DeviceTypeDocument()); });
        step(FdtState::Configured, [&] { return dtm->IDtm_Config(UserDocument()); });
        if (target == FdtState::Zombie) {
            dtm->IDtm_PrepareToDelete();
            return dtm;
        }
        if (target == FdtState::Destroyed) {
            dtm->IDtm_PrepareToRelease();
            return dtm;
        }
        step(FdtState::CommunicationSet, [&] { return dtm->IDtm_SetCommunication(m_Frame.Channel()); });
        if (target == FdtState::GoingOnline || target == FdtState::Online ||
            target == FdtState::GoingOffline) {
            dtm->IDtmOnlineParameter_UploadRequest("11111111-2222-3333-4444-555555555555", "PHYS/TAG_DESC");
            if (target != FdtState::GoingOnline) {
                m_Frame.PumpUntil([&] { return dtm->State() == FdtState::Online; }, 10000);
            }
            if (target == FdtState::GoingOffline) {
                m_Frame.Pump();
                dtm->IDtm_PrepareToReleaseCommunication();
            }
        }
        EXPECT_EQ(dtm->State(), target);
        return dtm;
    }

    struct Snapshot {
        FdtState state;
        std::string systemTag;
        int32_t dataSetState, dataSetModified, elements;
        bool channel;
        std::string parameters;
        bool operator==(const Snapshot&) const = default;
    };
    static Snapshot Take(DTMMain& dtm) {
        auto& context = *dtm.Context();
        return {dtm.State(),
                context.SystemTag,
                context.Parameters().DataSetState(),
                context.Parameters().DataSetModified(),
                context.Parameters().Count(),
                context.CommManager().Communication() != nullptr,
                context.Parameters().Count() > 0 ? context.ParameterXml().Build(context, "", 64) : ""};
    }

    FrameHost m_Frame;
    std::shared_ptr<InstanceHost> m_Host;
    std::shared_ptr<DTMMain> m_Dtm;
};

TEST_F(StateSweep, EveryCallInEveryState) {
    platform::com::PropertyBag storedBag;
    {
        auto source = Reach(FdtState::Configured);
        source->Class_WriteProperties(storedBag);
    }
    struct Call {
        const char* name;
        std::function<bool(DTMMain&)> run; // true = accepted
    };
    const std::vector<Call> calls = {
        {"Class_InitProperties", [](DTMMain& d) { return d.Class_InitProperties(); }},
        {"Class_ReadProperties",
         [&](DTMMain& d) {
             auto bag = storedBag;
             return d.Class_ReadProperties(bag);
         }},
        {"Class_WriteProperties",
         [](DTMMain& d) {
             platform::com::PropertyBag bag;
             return d.Class_WriteProperties(bag);
         }},
        {"IDtm_Environment", [this](DTMMain& d) { return d.IDtm_Environment("FT-101", m_Host); }},
        {"IDtm_InitNew", [](DTMMain& d) { return d.IDtm_InitNew(DeviceTypeDocument()); }},
        {"IDtm_Config", [](DTMMain& d) { return d.IDtm_Config(UserDocument()); }},
        {"IDtm_SetCommunication", [this](DTMMain& d) { return d.IDtm_SetCommunication(m_Frame.Channel()); }},
        {"IDtm_ReleaseCommunication", [](DTMMain& d) { return d.IDtm_ReleaseCommunication(); }},
        {"IDtm_PrepareToReleaseCommunication",
         [](DTMMain& d) { return d.IDtm_PrepareToReleaseCommunication(); }},
        {"IDtm_PrepareToRelease", [](DTMMain& d) { return d.IDtm_PrepareToRelease(); }},
        {"IDtm_PrepareToDelete", [](DTMMain& d) { return d.IDtm_PrepareToDelete(); }},
        {"IDtm_SetLanguage", [](DTMMain& d) { return d.IDtm_SetLanguage(1031); }},
        {"IDtm_GetFunctions", [](DTMMain& d) { return !d.IDtm_GetFunctions("").empty(); }},
        {"IDtm_InvokeFunctionRequest",
         [](DTMMain& d) { return d.IDtm_InvokeFunctionRequest("id-1", FunctionCall); }},
        {"IDtm_PrivateDialogEnabled", [](DTMMain& d) { return d.IDtm_PrivateDialogEnabled(true); }},
        {"GetInformation", [](DTMMain& d) { return !d.IDtmInformation_GetInformation().empty(); }},
        {"GetParameters", [](DTMMain& d) { return !d.IDtmParameter_GetParameters("").empty(); }},
        {"SetParameters", [](DTMMain& d) { return d.IDtmParameter_SetParameters("", TagDocument("SWEEP")); }},
        {"UploadRequest", [](DTMMain& d) { return d.IDtmOnlineParameter_UploadRequest("id-2", ""); }},
        {"DownloadRequest", [](DTMMain& d) { return d.IDtmOnlineParameter_DownloadRequest("id-3", ""); }},
        {"CancelAction", [](DTMMain& d) { return d.IDtmOnlineParameter_CancelAction("id-2"); }},
        {"GetChannels", [](DTMMain& d) { return d.IDtmChannel_GetChannels()->Count() > 0; }},
        {"GetDocumentation",
         [](DTMMain& d) { return !d.IDtmDocumentation_GetDocumentation(FunctionCall).empty(); }},
        {"GetActiveXProgId",
         [](DTMMain& d) { return !d.IDtmActiveXInformation_GetActiveXProgId(FunctionCall).empty(); }},
        {"GetActiveXGuid",
         [](DTMMain& d) { return !d.IDtmActiveXInformation_GetActiveXGuid(FunctionCall).empty(); }},
        {"OnLockDataSet",
         [](DTMMain& d) {
             d.IFdtEvents_OnLockDataSet("other", "");
             return true;
         }},
        {"OnUnlockDataSet", [](DTMMain& d) { return d.IFdtEvents_OnUnlockDataSet("other", ""); }},
        {"OnAbort",
         [](DTMMain& d) {
             d.IFdtCommunicationEvents_OnAbort("<FDT/>");
             return true;
         }},
        {"OnTransactionResponse",
         [](DTMMain& d) {
             d.IFdtCommunicationEvents_OnTransactionResponse("x", "garbage");
             return true;
         }},
    };
    const FdtState states[] = {
        FdtState::Up,      FdtState::NewCreated,   FdtState::NewEnabled,       FdtState::ExistingCreated,
        FdtState::Running, FdtState::Configured,   FdtState::CommunicationSet, FdtState::GoingOnline,
        FdtState::Online,  FdtState::GoingOffline, FdtState::Destroyed,        FdtState::Zombie};
    // Where the FDT state table (with the instance's own extensions: IDtm_Environment before or after
    // IDtm_InitNew, IDtm_PrepareToRelease with communication still active, a store once prepared to release)
    // allows an IPersist or IDtm call. Outside its states the call must be refused.
    using S = FdtState;
    const std::map<std::string, std::set<FdtState>> allowedIn = {
        {"Class_InitProperties", {S::Up}},
        {"Class_ReadProperties", {S::Up}},
        {"Class_WriteProperties",
         {S::Configured, S::CommunicationSet, S::GoingOnline, S::Online, S::GoingOffline, S::Destroyed}},
        {"IDtm_Environment", {S::NewCreated, S::ExistingCreated}},
        {"IDtm_InitNew", {S::NewCreated, S::NewEnabled}},
        {"IDtm_Config", {S::Running}},
        {"IDtm_SetCommunication", {S::Configured}},
        {"IDtm_ReleaseCommunication", {S::CommunicationSet}},
        {"IDtm_PrepareToReleaseCommunication",
         {S::CommunicationSet, S::GoingOnline, S::Online, S::GoingOffline}},
        {"IDtm_PrepareToRelease",
         {S::NewEnabled, S::Configured, S::CommunicationSet, S::GoingOnline, S::Online, S::GoingOffline,
          S::Destroyed}},
        {"IDtm_PrepareToDelete", {S::Configured}},
        {"IDtm_SetLanguage", {S::NewEnabled, S::Running, S::Configured, S::CommunicationSet}},
        {"IDtm_GetFunctions",
         {S::Running, S::Configured, S::CommunicationSet, S::GoingOnline, S::Online, S::GoingOffline}},
        {"IDtm_InvokeFunctionRequest",
         {S::Configured, S::CommunicationSet, S::GoingOnline, S::Online, S::GoingOffline}},
    };
    // The calls the instance takes beyond the state machine's table, or that change nothing when taken.
    for (FdtState state : states) {
        std::shared_ptr<DTMMain> dtm;
        for (const Call& call : calls) {
            SCOPED_TRACE(std::string(dtm::FdtStateName(state)) + " / " + call.name);
            if (!dtm) {
                dtm = Reach(state);
            }
            const Snapshot before = Take(*dtm);
            const bool accepted = call.run(*dtm);
            if (auto row = allowedIn.find(call.name);
                row != allowedIn.end() && !row->second.contains(before.state)) {
                EXPECT_FALSE(accepted) << "outside the state table";
            }
            if (!accepted) {
                EXPECT_TRUE(Take(*dtm) == before);
            } else if (Take(*dtm).state != state || !(Take(*dtm) == before)) {
                dtm.reset(); // taken and changed: the next call gets a fresh instance in this state
            }
        }
        if (dtm) {
            dtm.reset();
        }
        m_Frame.PumpUntil([] { return false; }, 100); // let what the calls started end
    }
    // What the table gives, spot-checked: GetInformation in every state, InitNew only before the set exists.
    auto up = Reach(FdtState::Up);
    EXPECT_FALSE(up->IDtm_Config(UserDocument()));
    EXPECT_FALSE(up->IDtmParameter_SetParameters("", TagDocument("X")));
    EXPECT_TRUE(up->IDtm_PrivateDialogEnabled(false));
    auto configured = Reach(FdtState::Configured);
    EXPECT_FALSE(configured->IDtm_InitNew(DeviceTypeDocument()));
    EXPECT_FALSE(configured->IDtmOnlineParameter_UploadRequest("id", ""));
    // No store before the user is known; a repeated release is taken without a second save request.
    auto running = Reach(FdtState::Running);
    platform::com::PropertyBag early;
    EXPECT_FALSE(running->Class_WriteProperties(early));
    EXPECT_TRUE(early.Names().empty());
    auto destroyed = Reach(FdtState::Destroyed);
    const int saves = m_Host->Count("SaveRequest");
    EXPECT_TRUE(destroyed->IDtm_PrepareToRelease());
    EXPECT_EQ(destroyed->State(), FdtState::Destroyed);
    EXPECT_EQ(m_Host->Count("SaveRequest"), saves);
}

} // namespace
} // namespace frame
