// DTMMain life cycle: a new and a restored instance in the FDT order with their notifications, the idle
// shutdown handshakes, and the parameter document in both directions.
#include "tests/dtm/DTMMainTestSupport.h"

#include "datamodel/DataModelHelpers.h"
#include "datamodel/clsDataElement.h"
#include "platform/com/PropertyBag.h"

#include <gtest/gtest.h>

namespace dtm::testing {
namespace {

using platform::com::PropertyBag;
using Strings = std::vector<std::string>;

class DTMMainLifeCycle : public ::testing::Test, public DtmFixtureBase {
protected:
    std::string Transient(DTMMain& dtm, const std::string& path) {
        auto element = dtm.Context()->Parameters().GetElement(path);
        return element ? platform::com::CStr(element->IPrivateDataElement_TransientValue()) : "<none>";
    }
};

TEST_F(DTMMainLifeCycle, NewInstanceInFdtOrder) {
    auto dtm = NewDtm();
    EXPECT_EQ(dtm->State(), FdtState::Up);
    EXPECT_FALSE(dtm->IDtmInformation_GetInformation().empty()); // in every state
    ASSERT_TRUE(dtm->Class_InitProperties());
    EXPECT_EQ(dtm->State(), FdtState::NewCreated);
    ASSERT_TRUE(Inside([&] { return dtm->IDtm_Environment("FT-101", Container); }));
    EXPECT_EQ(dtm->State(), FdtState::NewEnabled);
    EXPECT_EQ(dtm->Context()->Parameters().Count(), 0); // the element set waits for IDtm_InitNew
    ASSERT_TRUE(Inside([&] { return dtm->IDtm_InitNew(DeviceTypeDocument()); }));
    EXPECT_EQ(dtm->State(), FdtState::Running);
    EXPECT_GT(dtm->Context()->Parameters().Count(), 100);
    EXPECT_EQ(dtm->Context()->DTMDeviceInfo().Icon, "Tarvo3.ico"); // completed from the installed type
    EXPECT_TRUE(Container->Events.empty());

    ASSERT_TRUE(Inside([&] { return dtm->IDtm_Config(UserDocument(4)); }));
    EXPECT_EQ(dtm->State(), FdtState::Configured);
    ASSERT_EQ(Container->Kinds(), Strings{"OnFunctionChanged"});
    EXPECT_TRUE(Container->Events[0].insideCall);
    EXPECT_EQ(Container->Events[0].systemTag, "FT-101");
    EXPECT_TRUE(dtm->IDtm_SetLanguage(1031));
    EXPECT_FALSE(dtm->IDtm_GetFunctions("").empty());

    // Not modified: released without a save request, notified inside the call.
    ASSERT_TRUE(Inside([&] { return dtm->IDtm_PrepareToRelease(); }));
    EXPECT_EQ(dtm->State(), FdtState::Destroyed);
    EXPECT_EQ(Container->Kinds(), (Strings{"OnFunctionChanged", "OnPreparedToRelease"}));
    EXPECT_TRUE(Container->Events.back().insideCall);
}

TEST_F(DTMMainLifeCycle, InitNewBeforeEnvironmentIsAccepted) {
    auto dtm = NewDtm();
    dtm->Class_InitProperties();
    ASSERT_TRUE(dtm->IDtm_InitNew(DeviceTypeDocument()));
    EXPECT_EQ(dtm->State(), FdtState::ExistingCreated);
    ASSERT_TRUE(dtm->IDtm_Environment("FT-101", Container));
    EXPECT_EQ(dtm->State(), FdtState::Running);
}

TEST_F(DTMMainLifeCycle, RefusedEnvironmentAndDeviceTypeChangeNothing) {
    auto dtm = NewDtm();
    dtm->Class_InitProperties();
    EXPECT_FALSE(dtm->IDtm_Environment("", Container));
    EXPECT_FALSE(dtm->IDtm_Environment("FT-101", nullptr));
    EXPECT_FALSE(dtm->IDtm_Environment("FT-101", std::make_shared<BareContainer>()));
    EXPECT_EQ(dtm->Context()->SystemTag, "");
    EXPECT_EQ(dtm->State(), FdtState::NewCreated);
    EXPECT_FALSE(dtm->IDtm_InitNew("<FDT><nothing/></FDT>"));
    EXPECT_FALSE(dtm->IDtm_InitNew("not xml"));
    EXPECT_EQ(dtm->Context()->Parameters().Count(), 0);
    EXPECT_EQ(dtm->State(), FdtState::NewCreated);
}

TEST_F(DTMMainLifeCycle, RestoredInstanceInFdtOrderKeepsItsValues) {
    PropertyBag bag;
    {
        auto dtm = Configured();
        ASSERT_TRUE(dtm->IDtmParameter_SetParameters("PHYS/TAG_DESC", TagDocument("RESTORED")));
        ASSERT_TRUE(dtm->Class_WriteProperties(bag));
        EXPECT_EQ(Transient(*dtm, "~/DataStatus"), "0");
        ASSERT_TRUE(dtm->IDtm_PrepareToRelease());
    }
    Container->Events.clear();
    auto dtm = NewDtm();
    ASSERT_TRUE(dtm->Class_ReadProperties(bag));
    EXPECT_EQ(dtm->State(), FdtState::ExistingCreated);
    EXPECT_EQ(Transient(*dtm, "PHYS/TAG_DESC"), "RESTORED");
    EXPECT_EQ(Transient(*dtm, "~/DataStatus"), "0");
    EXPECT_EQ(dtm->Context()->DTMDeviceInfo().SubDeviceType, "Tarvo III");
    ASSERT_TRUE(dtm->IDtm_Environment("FT-101", Container));
    EXPECT_EQ(dtm->State(), FdtState::Running);
    ASSERT_TRUE(Inside([&] { return dtm->IDtm_Config(UserDocument()); }));
    EXPECT_EQ(Container->Kinds(), Strings{"OnFunctionChanged"});
    EXPECT_FALSE(dtm->Class_ReadProperties(bag)); // once only
}

TEST_F(DTMMainLifeCycle, OldInstanceWithoutSubDeviceTypeGetsItFromTheIcon) {
    PropertyBag bag;
    {
        auto dtm = Configured();
        ASSERT_TRUE(dtm->Class_WriteProperties(bag));
    }
    for (const auto& [icon, expected] : std::vector<std::pair<std::string, std::string>>{
             {"x\\Tarvo3.ico", "Tarvo III"}, {"tarvo3.ICO", ""}}) {
        PropertyBag old = bag;
        for (const std::string& name : old.Names()) {
            if (name.find("SubDeviceType") != std::string::npos) {
                old.Remove(name);
            } else if (name.find("Icon") != std::string::npos) {
                old.WriteProperty(name, platform::com::Variant::String(icon));
            }
        }
        auto dtm = NewDtm();
        ASSERT_TRUE(dtm->Class_ReadProperties(old));
        EXPECT_EQ(dtm->Context()->DTMDeviceInfo().SubDeviceType, expected) << icon;
    }
}

TEST_F(DTMMainLifeCycle, ModifiedDataSetAsksForOneSaveAtRelease) {
    auto dtm = Configured();
    ASSERT_TRUE(dtm->IDtmParameter_SetParameters("PHYS/TAG_DESC", TagDocument("CHANGED")));
    ASSERT_EQ(dtm->Context()->Parameters().DataSetModified(), 1);
    Container->Events.clear();
    ASSERT_TRUE(Inside([&] { return dtm->IDtm_PrepareToRelease(); }));
    EXPECT_EQ(Container->Kinds(), (Strings{"SaveRequest", "OnPreparedToRelease"}));
    // Destroyed: a repeated request is taken (the FDT state table allows it), but the released set asks for
    // no second save.
    EXPECT_TRUE(dtm->IDtm_PrepareToRelease());
    EXPECT_EQ(dtm->State(), FdtState::Destroyed);
    EXPECT_EQ(Container->Count("SaveRequest"), 1);
}

TEST_F(DTMMainLifeCycle, PrepareToDeleteMakesAZombie) {
    auto dtm = Configured();
    ASSERT_TRUE(dtm->IDtm_PrepareToDelete());
    EXPECT_EQ(dtm->State(), FdtState::Zombie);
    EXPECT_EQ(dtm->Context()->Parameters().DataSetState(), platform::runtime::dssReleased);
    EXPECT_TRUE(dtm->IDtmParameter_GetParameters("").empty());
}

TEST_F(DTMMainLifeCycle, SetLanguageAnswersWhetherTheLanguageWasTaken) {
    auto dtm = Configured();
    EXPECT_TRUE(dtm->IDtm_SetLanguage(1033));
    EXPECT_FALSE(dtm->IDtm_SetLanguage(0));
    EXPECT_EQ(dtm->Context()->GUIManager().LanguageId(), 1033);
}

TEST_F(DTMMainLifeCycle, GetAndSetParametersRoundTrip) {
    auto dtm = Configured();
    const std::string before = dtm->IDtmParameter_GetParameters("PHYS/TAG_DESC");
    ASSERT_EQ(before.find("FT-101"), std::string::npos) << before;
    ASSERT_TRUE(dtm->IDtmParameter_SetParameters("PHYS/TAG_DESC", TagDocument("FT-101")));
    const std::string after = dtm->IDtmParameter_GetParameters("PHYS/TAG_DESC");
    EXPECT_NE(after.find("string=\"FT-101\""), std::string::npos) << after;
    EXPECT_FALSE(dtm->Context()->Parameters().IsUpdating());

    // The whole document read back is accepted and keeps the value.
    const std::string all = dtm->IDtmParameter_GetParameters("");
    ASSERT_TRUE(dtm->IDtmParameter_SetParameters("", all));
    EXPECT_EQ(Transient(*dtm, "PHYS/TAG_DESC"), "FT-101");
    EXPECT_FALSE(dtm->Context()->Parameters().IsUpdating());
}

TEST_F(DTMMainLifeCycle, RejectedDocumentChangesNothingAndClosesTheBracket) {
    auto dtm = Configured();
    ASSERT_TRUE(dtm->IDtmParameter_SetParameters("PHYS/TAG_DESC", TagDocument("KEEP")));
    const std::string before = dtm->IDtmParameter_GetParameters("");
    const std::string cases[] = {
        "not xml at all",
        "<FDT><DtmParameter><ParameterSet><fdt:DtmVariable "
        "name=\"NO/SUCH\"/></ParameterSet></DtmParameter></FDT>",
        // One good value followed by an element that does not exist: the good one must not be applied.
        "<FDT xmlns=\"x-schema:DTMParameterSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
        "<DtmParameter parameterPath=\"\"><ParameterSet>"
        "<fdt:DtmVariable name=\"PHYS/TAG_DESC\"><fdt:Value><fdt:Display string=\"LOST\"/></fdt:Value>"
        "</fdt:DtmVariable><fdt:DtmVariable name=\"PHYS/NO_SUCH\"><fdt:Value><fdt:Display string=\"1\"/>"
        "</fdt:Value></fdt:DtmVariable></ParameterSet></DtmParameter></FDT>",
    };
    for (const std::string& document : cases) {
        EXPECT_FALSE(dtm->IDtmParameter_SetParameters("", document)) << document;
        EXPECT_FALSE(dtm->Context()->Parameters().IsUpdating());
        EXPECT_EQ(dtm->IDtmParameter_GetParameters(""), before) << document;
    }
    EXPECT_EQ(Transient(*dtm, "SlaveBusParamSet_WholeString"),
              datamodel::ByteArrayToHexStr(dtm->Context()
                                               ->Parameters()
                                               .GetElement("~/BusMasterConfigurationPart")
                                               ->IPrivateDataElement_TransientValue()));
}

TEST_F(DTMMainLifeCycle, IdleCommunicationHandshakeNotifiesInsideTheCall) {
    auto dtm = Configured();
    struct NoChannel : platform::fdt::IFdtCommunication {
        bool IFdtCommunication_ConnectRequest(const std::shared_ptr<platform::fdt::IFdtCommunicationEvents>&,
                                              const std::string&, const std::string&,
                                              const std::string&) override {
            return false;
        }
        bool IFdtCommunication_TransactionRequest(const std::string&, const std::string&) override {
            return false;
        }
        bool IFdtCommunication_DisconnectRequest(const std::string&, const std::string&) override {
            return false;
        }
        bool IFdtCommunication_AbortRequest(const std::string&) override { return false; }
    };
    auto channel = std::make_shared<NoChannel>();
    EXPECT_FALSE(dtm->IDtm_SetCommunication(nullptr));
    ASSERT_TRUE(dtm->IDtm_SetCommunication(channel));
    EXPECT_EQ(dtm->State(), FdtState::CommunicationSet);
    Container->Events.clear();
    ASSERT_TRUE(Inside([&] { return dtm->IDtm_PrepareToReleaseCommunication(); }));
    ASSERT_EQ(Container->Kinds(), Strings{"OnPreparedToReleaseCommunication"});
    EXPECT_TRUE(Container->Events[0].insideCall);
    EXPECT_EQ(dtm->Context()->CommManager().Communication(), nullptr);
    ASSERT_TRUE(dtm->IDtm_ReleaseCommunication());
    EXPECT_EQ(dtm->State(), FdtState::Configured);
    EXPECT_FALSE(dtm->IDtm_ReleaseCommunication()); // no channel: refused
}

TEST_F(DTMMainLifeCycle, InvokeIdsAndProcessCompletionsOfOthersAreIgnored) {
    auto dtm = Configured();
    Container->Events.clear();
    dtm->IPrivateProcess_OnProcessFinished("", platform::com::Variant::Boolean(true));
    dtm->IPrivateProcess_OnProcessFinished("0000", platform::com::Variant::Boolean(true));
    EXPECT_TRUE(Container->Events.empty());
}

} // namespace
} // namespace dtm::testing
