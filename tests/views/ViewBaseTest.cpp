// The view base's life cycle on test-only views bound to a real DTM instance: registration as main or
// embedded view, the order of InitControls, lock and language, release and CloseGUI with their trace texts,
// embedded views, the headline state and the persisted block index.
#include "tests/views/ViewBaseTestSupport.h"

#include "platform/com/PropertyBag.h"
#include "platform/controls/ctlHeadline.h"
#include "platform/runtime/GUIManager.h"
#include "platform/ui/StdControls.h"
#include "tests/platform/runtime/RuntimeFakes.h"

#include <gmock/gmock.h>

namespace views::testing {
namespace {

using platform::com::Variant;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ViewBaseTest : public ViewFixture {};

TEST_F(ViewBaseTest, TheLastDollarOfTheInvokeIdMarksAnEmbeddedView) {
    struct Case {
        const char* invokeId;
        bool main;
    };
    const Case cases[] = {{"view-1", true}, {"a$b", true}, {"$main", true}, {"host.1$", false}, {"$", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invokeId);
        auto view = MakeSample();
        ASSERT_TRUE(view->IDtmActiveXControl_Init(c.invokeId, "<call/>", dtm));
        auto& gui = context->GUIManager();
        EXPECT_EQ(gui.GetGUI(c.invokeId), std::dynamic_pointer_cast<runtime::IPrivateGUI>(view));
        EXPECT_EQ(gui.OpenMainGUIs(), c.main ? 1 : 0);
        EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
        EXPECT_EQ(gui.OpenGUIs(), 0);
    }
}

TEST_F(ViewBaseTest, InitWithoutInvokeIdOrDtmRegistersNothing) {
    struct Case {
        const char* label;
        std::string invokeId;
        bool withDtm;
    };
    const Case cases[] = {{"empty_id", "", true}, {"no_dtm", "view-1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CallLog().clear();
        auto view = MakeSample();
        EXPECT_FALSE(view->IDtmActiveXControl_Init(c.invokeId, "", c.withDtm ? dtm : nullptr));
        EXPECT_FALSE(view->IsInitialised());
        EXPECT_EQ(context->GUIManager().OpenGUIs(), 0);
        EXPECT_FALSE(view->Site()->IsInitialized());
        EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
        EXPECT_THAT(CallLog(),
                    ElementsAre("ctlSampleView trace -IDtmActiveXControl_Init ReturnValue = FALSE",
                                "ctlSampleView trace -IDtmActiveXControl_PrepareToRelease m_InvokeId not "
                                "available-Return Value = TRUE"));
    }
}

TEST_F(ViewBaseTest, InitRunsThePatternInOrder) {
    context->GUIManager().IsLocked(true);
    context->GUIManager().LanguageId(1031);
    auto view = MakeSample();
    ASSERT_TRUE(view->IDtmActiveXControl_Init("view-1", "<call/>", dtm));
    EXPECT_THAT(CallLog(), ElementsAre("ctlSampleView trace -InitControls ",                 //
                                       "ctlCycle1.Init 1 context",                           // after the site
                                       "ctlReadWrite1.Init 1 context",                       //
                                       "ctlCycle1.EnableControls False",                     // locked
                                       "ctlReadWrite1.EnableControls False",                 //
                                       "ctlSampleView trace -InitLanguageDependedControls ", //
                                       "ctlCycle1.SetLanguage 1031",                         //
                                       "ctlReadWrite1.SetLanguage 1031",                     //
                                       "ctlSampleView trace -IDtmActiveXControl_Init ReturnValue = TRUE"));
    EXPECT_TRUE(view->Site()->IsInitialized());
    EXPECT_FALSE(view->Site()->ControlsEnabled());
    EXPECT_EQ(view->InvokeId(), "view-1");
    EXPECT_EQ(view->FunctionCall(), "<call/>");

    auto& headline = *view->Get<ui::Extender>("ctlHeadline").ObjectAs<platform::controls::ctlHeadline>();
    EXPECT_EQ(headline.DeviceTypeName(), "Tarvo3-PA");
    EXPECT_FALSE(headline.StateVisible(2));
    EXPECT_FALSE(headline.StateVisible(3));
    EXPECT_TRUE(headline.StateVisible(1));
    EXPECT_EQ(headline.StateToolTip(1), "Device OK");
    EXPECT_EQ(headline.StateToolTip(4), "Device failure");
    EXPECT_NE(headline.DeviceIcon().find("Resources/Tarvo3PA.bmp"), std::string::npos);
    EXPECT_NE(headline.CompanyIcon().find("Resources/companyIcon.bmp"), std::string::npos);
    // The help box lies on top of every other control.
    EXPECT_EQ(view->StackingOrder(nullptr).front()->Name(), "ctlParamHelp1");
    EXPECT_EQ(view->GetParamHelpCtl(),
              view->Get<ui::Extender>("ctlParamHelp1").ObjectAs<platform::controls::ctlParamHelp>());
}

TEST_F(ViewBaseTest, LockStateReachesSiteAndHelpersOnlyWhereTheViewTestsIt) {
    for (bool lockOnInit : {true, false}) {
        SCOPED_TRACE(lockOnInit);
        context->GUIManager().IsLocked(true);
        ViewTraits traits = SampleTraits();
        traits.LockOnInit = lockOnInit;
        auto view = MakeSample(traits);
        ASSERT_TRUE(view->IDtmActiveXControl_Init("view-1", "", dtm));
        EXPECT_EQ(view->Site()->ControlsEnabled(), !lockOnInit);
        CallLog().clear();
        context->GUIManager().IsLocked(false); // tells every registered view
        EXPECT_TRUE(view->Site()->ControlsEnabled());
        EXPECT_THAT(CallLog(),
                    ElementsAre("ctlCycle1.EnableControls True", "ctlReadWrite1.EnableControls True"));
        EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
    }
}

TEST_F(ViewBaseTest, LocaleChangeRelabelsOnlyAnInitialisedView) {
    auto view = MakeSample();
    view->SetAmbientLocaleID(1031);
    EXPECT_THAT(CallLog(), IsEmpty());
    ASSERT_TRUE(view->IDtmActiveXControl_Init("view-1", "", dtm));
    CallLog().clear();
    view->SetAmbientLocaleID(0x0407 + 0x10000); // German with a sort id: primary language 7
    EXPECT_THAT(CallLog(), ElementsAre("ctlSampleView trace -InitLanguageDependedControls ",
                                       "ctlCycle1.SetLanguage 7", "ctlReadWrite1.SetLanguage 7"));
    CallLog().clear();
    view->RaiseAmbientChanged("BackColor");
    EXPECT_THAT(CallLog(), IsEmpty());
    context->GUIManager().SetLanguage(1033);
    EXPECT_THAT(CallLog(), ElementsAre("ctlSampleView trace -IPrivateGUI_SetLanguage ",
                                       "ctlSampleView trace -InitLanguageDependedControls ",
                                       "ctlCycle1.SetLanguage 1033", "ctlReadWrite1.SetLanguage 1033"));
}

TEST_F(ViewBaseTest, ReleaseHidesUnregistersAndForgetsTheDtmOnce) {
    auto view = MakeSample();
    view->ShowWindow();
    ASSERT_TRUE(view->IDtmActiveXControl_Init("view-1", "<call/>", dtm));
    CallLog().clear();
    EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
    EXPECT_THAT(CallLog(),
                ElementsAre("ctlSampleView ExitControls", "ctlSampleView trace -ExitControls ",
                            "ctlCycle1.Clear", "ctlReadWrite1.Clear",
                            "ctlSampleView trace -IDtmActiveXControl_PrepareToRelease ExitControls "
                            "successfull-Return Value = TRUE"));
    EXPECT_FALSE(view->WindowShown());
    EXPECT_FALSE(view->Site()->IsInitialized());
    EXPECT_EQ(context->GUIManager().OpenGUIs(), 0);
    EXPECT_EQ(view->Dtm(), nullptr);
    EXPECT_EQ(view->FunctionCall(), "");

    CallLog().clear();
    EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
    EXPECT_THAT(CallLog(),
                ElementsAre("ctlSampleView trace -IDtmActiveXControl_PrepareToRelease m_InvokeId not "
                            "available-Return Value = TRUE"));
}

TEST_F(ViewBaseTest, ARefusedReleaseLeavesTheViewBoundAndVisible) {
    auto view = MakeSample();
    view->ShowWindow();
    ASSERT_TRUE(view->IDtmActiveXControl_Init("view-1", "", dtm));
    view->RefuseExit = true;
    CallLog().clear();
    EXPECT_FALSE(view->IDtmActiveXControl_PrepareToRelease());
    EXPECT_EQ(
        CallLog().back(),
        "ctlSampleView trace -IDtmActiveXControl_PrepareToRelease ExitControls failed-Return Value = FALSE");
    EXPECT_TRUE(view->WindowShown());
    EXPECT_EQ(context->GUIManager().OpenGUIs(), 1);
    EXPECT_EQ(view->InvokeId(), "view-1");
    EXPECT_EQ(view->Dtm(), dtm);
}

TEST_F(ViewBaseTest, CloseGUIPassesTheReleaseOn) {
    auto view = MakeSample();
    EXPECT_TRUE(view->IPrivateGUI_CloseGUI());
    EXPECT_THAT(CallLog(), ElementsAre("ctlSampleView trace -IPrivateGUI_CloseGUI failed"));

    for (bool refuse : {true, false}) {
        SCOPED_TRACE(refuse);
        if (!view->IsInitialised()) {
            ASSERT_TRUE(view->IDtmActiveXControl_Init("view-1", "", dtm));
        }
        view->RefuseExit = refuse;
        CallLog().clear();
        EXPECT_EQ(context->GUIManager().CloseAllGUIs(), !refuse);
        EXPECT_EQ(CallLog().back(), "ctlSampleView trace -IPrivateGUI_CloseGUI successful");
        EXPECT_EQ(view->IsInitialised(), refuse);
    }
}

TEST_F(ViewBaseTest, TerminateUnregistersWithoutExitControls) {
    auto view = MakeSample();
    ASSERT_TRUE(view->IDtmActiveXControl_Init("view-1", "", dtm));
    CallLog().clear();
    view->Terminate();
    EXPECT_THAT(CallLog(), ElementsAre("ctlSampleView trace -UserControl_Terminate "));
    EXPECT_EQ(context->GUIManager().OpenGUIs(), 0);
    EXPECT_FALSE(view->IsInitialised());
}

TEST_F(ViewBaseTest, FocusIsReportedOnlyForAnInitialisedView) {
    auto view = MakeSample();
    view->RaiseEnterFocus();
    EXPECT_EQ(context->GUIManager().FocusedGUI(), "");
    ASSERT_TRUE(view->IDtmActiveXControl_Init("view-1", "", dtm));
    view->RaiseEnterFocus();
    EXPECT_EQ(context->GUIManager().FocusedGUI(), "view-1");
    view->RaiseExitFocus();
    EXPECT_EQ(context->GUIManager().FocusedGUI(), "");
}

TEST_F(ViewBaseTest, HeadlineStateFollowsTheDiagnosisDeviceValue) {
    struct Case {
        const char* label;
        Variant value;
        int32_t state;
    };
    const Case cases[] = {
        {"no_value", Variant(), 0},
        {"all_bytes_zero", Variant::ByteArray({0, 0, 0, 0}), 1},
        {"one_byte_set", Variant::ByteArray({0, 0, 0x10, 0}), 8},
        {"array_of_empty_and_zero", Variant::Array({Variant(), Variant(int32_t{0})}), 1},
        {"long_zero", Variant(int32_t{0}), 1},
        {"long_set", Variant(int32_t{4}), 8},
    };
    auto view = MakeSample();
    ASSERT_TRUE(view->IDtmActiveXControl_Init("view-1", "", dtm));
    auto& headline = *view->Get<ui::Extender>("ctlHeadline").ObjectAs<platform::controls::ctlHeadline>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        headline.DeviceState(-1);
        auto element = std::make_shared<runtime::testing::FakeElement>("PHYS/DIAGNOSIS");
        element->IPrivateDataElement_DeviceValue(c.value);
        context->GUIManager().NotifyParameterChanged(element);
        EXPECT_EQ(headline.DeviceState(), c.state);
    }
    headline.DeviceVendorName("Vendor");
    headline.DeviceState(-1);
    auto other = std::make_shared<runtime::testing::FakeElement>("PHYS/DIAGNOSIS_EXTENSION");
    other->IPrivateDataElement_DeviceValue(Variant(int32_t{1}));
    view->IPrivateGUI_ParameterChanged(other, "");
    EXPECT_EQ(headline.DeviceState(), -1); // another element leaves the state alone
    view->IPrivateGUI_ParameterChanged(std::make_shared<runtime::testing::FakeElement>("PHYS/DEVICE_MAN_ID"),
                                       "");
    EXPECT_EQ(headline.DeviceVendorName(), "");
}

TEST_F(ViewBaseTest, EmbeddedViewsAreNumberedInCollectionOrder) {
    auto host = MakeHost();
    ASSERT_TRUE(host->IDtmActiveXControl_Init("host", "<call/>", dtm));
    auto first = host->Get<ui::Extender>("ctlFirst").ObjectAs<RecordingView>();
    auto second = host->Get<ui::Extender>("ctlSecond").ObjectAs<RecordingView>();
    // The label and the help box between them implement no IDtmActiveXControl and are not counted.
    EXPECT_EQ(first->InvokeId(), "host.1$");
    EXPECT_EQ(second->InvokeId(), "host.2$");
    EXPECT_EQ(second->FunctionCall(), "<call/>");
    EXPECT_EQ(second->Dtm(), dtm);
    EXPECT_EQ(context->GUIManager().OpenGUIs(), 3);
    EXPECT_EQ(context->GUIManager().OpenMainGUIs(), 1);
    // The host's own lines come after the embedded views' Init.
    EXPECT_EQ(CallLog().back(), "ctlSampleHost trace -IDtmActiveXControl_Init ReturnValue = TRUE");

    second->RefuseExit = true;
    CallLog().clear();
    EXPECT_FALSE(host->IDtmActiveXControl_PrepareToRelease());
    // The first released, the second refused: the host ends without ExitControls and without a line.
    EXPECT_EQ(
        CallLog().back(),
        "ctlSecond trace -IDtmActiveXControl_PrepareToRelease ExitControls failed-Return Value = FALSE");
    EXPECT_TRUE(LogFrom("ctlSampleHost").empty());
    EXPECT_TRUE(host->IsInitialised());
    EXPECT_FALSE(first->IsInitialised());

    second->RefuseExit = false;
    EXPECT_TRUE(host->IDtmActiveXControl_PrepareToRelease());
    EXPECT_EQ(context->GUIManager().OpenGUIs(), 0);
}

TEST_F(ViewBaseTest, BlockIndexIsPersistedWithTheDefaultOne) {
    struct Case {
        const char* label;
        std::optional<int16_t> stored;
        int16_t expected;
    };
    const Case cases[] = {{"absent", std::nullopt, 1}, {"one", 1, 1}, {"two", 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        platform::com::PropertyBag bag;
        if (c.stored) {
            bag.WriteProperty("BlockIndex", Variant(*c.stored));
        }
        auto view = MakeSample();
        EXPECT_EQ(view->BlockIndex(), 1);
        EXPECT_EQ(view->BlockType(), 3);
        view->BlockIndex(5);
        view->Load(bag);
        EXPECT_EQ(view->BlockIndex(), c.expected);
        platform::com::PropertyBag saved;
        view->Save(saved);
        EXPECT_EQ(saved.Contains("BlockIndex"), c.expected != 1);
    }
}

TEST_F(ViewBaseTest, BlockCaptionAndLinkChannelComeFromTheBlockIndex) {
    auto view = MakeSample();
    view->BlockIndex(4); // no function block: its tab caption is empty
    ASSERT_TRUE(view->IDtmActiveXControl_Init("view-1", "", dtm));
    // The block caption replaces the dictionary caption of the label, so it is set after the captions.
    EXPECT_EQ(view->Get<ui::Label>("lblBlockName").Caption(), "");
    EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
}

TEST_F(ViewBaseTest, AFailedInitLeavesNothingRegisteredOrBound) {
    // A channel needs the element "~/BLOCK/<n>"; before the model exists InitControls fails after the
    // registration and the site's Init.
    ViewTraits traits = SampleTraits();
    traits.LinkChannel = true;
    traits.HasParamSite = true;
    auto view = MakeSample(traits);
    EXPECT_FALSE(view->IDtmActiveXControl_Init("view-2", "", dtm));
    EXPECT_FALSE(view->IsInitialised());
    EXPECT_EQ(view->Dtm(), nullptr);
    EXPECT_EQ(context->GUIManager().OpenGUIs(), 0);
    EXPECT_FALSE(view->Site()->IsInitialized());
    CallLog().clear();
    EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
    EXPECT_THAT(CallLog(),
                ElementsAre("ctlSampleView trace -IDtmActiveXControl_PrepareToRelease m_InvokeId not "
                            "available-Return Value = TRUE"));
}

} // namespace
} // namespace views::testing
