// The archive view: the curves it describes to the archive control, the curve mask of the instance's
// archive object, recording on and off, curve captions and units, the host's cycle pane, lock and resize.
#include "views/online/ctlArchive.h"

#include "datamodel/clsDataElement.h"
#include "dtm/DTMMain.h"
#include "dtm/DTMState.h"
#include "platform/com/ClassRegistry.h"
#include "platform/controls/ArchiveObject.h"
#include "platform/controls/NavigationControls.h"
#include "platform/controls/NavigationPanes.h"
#include "platform/controls/ParameterControls.h"
#include "platform/controls/ctlDTMArchive.h"
#include "platform/controls/ctlParamSite.h"
#include "platform/runtime/DTMContext.h"
#include "platform/ui/ControlKinds.h"
#include "tests/dtm/DTMMainTestSupport.h"
#include "views/online/OnlineViewsA.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace views {
namespace {

namespace com = platform::com;
namespace controls = platform::controls;
namespace ui = platform::ui;

const std::string MassValue = "TRANS/1/FlowVarAr/MASS_FLOW/Value";
const std::string VolumeValue = "TRANS/1/FlowVarAr/VOLUME_FLOW/Value";

// A host that offers the navigation view's panes to the pages on it.
class PaneHost : public ui::UserControl, public controls::IHasNavigationPanes {
public:
    PaneHost() : UserControl("ctlPaneHost") {}
    controls::NavPanes& NavigationPanes() override { return m_Panes; }

private:
    controls::NavPanes m_Panes;
};

class ArchiveViewTest : public ::testing::Test, protected dtm::testing::DtmFixtureBase {
protected:
    ArchiveViewTest() {
        auto& kinds = ui::KindRegistry::Instance();
        auto& classes = com::ClassRegistry::Instance();
        controls::RegisterParameterControls(kinds, classes);
        controls::RegisterNavigationControls(kinds, classes);
        RegisterOnlineViewsA(classes, kinds);
        Dtm = Configured();
        Context = Dtm->Context();
        State = std::dynamic_pointer_cast<dtm::DTMState>(Context->DTMState());
    }
    ~ArchiveViewTest() override {
        for (auto& view : Views) {
            view->IDtmActiveXControl_PrepareToRelease();
            view->Terminate();
        }
        if (Host) {
            Host->Terminate();
        }
    }

    std::shared_ptr<ctlArchive> Make() {
        auto view = std::dynamic_pointer_cast<ctlArchive>(
            com::ClassRegistry::Instance().Create(std::string(com::ProgIdPrefix) + "ctlArchive"));
        EXPECT_TRUE(view);
        if (view) {
            Views.push_back(view);
        }
        return view;
    }
    std::shared_ptr<ctlArchive> Open(const std::string& invokeId = "archive") {
        auto view = Make();
        if (view) {
            EXPECT_TRUE(view->IDtmActiveXControl_Init(invokeId, "", Dtm));
        }
        return view;
    }
    static controls::ctlDTMArchive& ArchiveOf(const ctlArchive& view) {
        return *view.Get<ui::Extender>("ctlDTMArchive").ObjectAs<controls::ctlDTMArchive>();
    }
    static controls::ctlParamSite& SiteOf(const ctlArchive& view) {
        return *view.Get<ui::Extender>("ctlParamSite1").ObjectAs<controls::ctlParamSite>();
    }
    std::shared_ptr<datamodel::clsDataElement> Element(const std::string& path) const {
        auto element =
            std::dynamic_pointer_cast<datamodel::clsDataElement>(Context->Parameters().GetElement(path));
        EXPECT_TRUE(element) << path;
        return element;
    }
    static void MarkStale(controls::ctlDTMArchive& archive) {
        for (const auto& curve : archive.Curves()) {
            curve->CurveCaption("stale");
            curve->UnitText("stale");
        }
    }

    std::shared_ptr<dtm::DTMMain> Dtm;
    std::shared_ptr<platform::runtime::DTMContext> Context;
    std::shared_ptr<dtm::DTMState> State;
    std::vector<std::shared_ptr<ctlArchive>> Views;
    std::shared_ptr<PaneHost> Host;
};

TEST_F(ArchiveViewTest, InitHandsTheTwoFlowCurvesToTheArchiveControl) {
    auto view = Open();
    ASSERT_TRUE(view);
    auto& archive = ArchiveOf(*view);
    ASSERT_EQ(archive.Curves().Count(), 2);
    EXPECT_EQ(archive.Archive(), State->Archive);

    struct Expected {
        std::string value, high, low, record;
        int32_t number;
    };
    const std::vector<Expected> expected = {
        {MassValue, "TRANS/1/FlowVarAr/MASS_FLOW_HI_LIMIT", "TRANS/1/FlowVarAr/MASS_FLOW_LO_LIMIT",
         "TRANS/1/FlowVarAr/MASS_FLOW/", 0},
        {VolumeValue, "TRANS/1/FlowVarAr/VOLUME_FLOW_HI_LIMIT", "TRANS/1/FlowVarAr/VOLUME_FLOW_LO_LIMIT",
         "TRANS/1/FlowVarAr/VOLUME_FLOW/", 1},
    };
    for (int32_t i = 0; i < 2; ++i) {
        const Expected& e = expected[static_cast<std::size_t>(i)];
        SCOPED_TRACE(e.value);
        EXPECT_EQ(archive.Curves().KeyOf(i + 1), e.value);
        const auto& curve = archive.Curves().Item(i + 1);
        const auto value = Element(e.value);
        EXPECT_EQ(curve->ValueElement(), value);
        EXPECT_EQ(curve->HighLimitElement(), Element(e.high));
        EXPECT_EQ(curve->LowLimitElement(), Element(e.low));
        ASSERT_EQ(curve->ElementList().Count(), 1);
        EXPECT_EQ(curve->ElementList().Item(1), Element(e.record));
        EXPECT_EQ(curve->CurveNumber(), e.number);
        EXPECT_EQ(curve->CurveIndex(), i);
        EXPECT_TRUE(curve->Enabled());
        EXPECT_EQ(curve->RangeHigh(), 100000.0);
        EXPECT_EQ(curve->RangeLow(), -100000.0);
        EXPECT_EQ(curve->DisplayHigh(), 0.0);
        EXPECT_EQ(curve->DisplayLow(), 0.0);
        EXPECT_EQ(curve->DisplayFormat(), value->ValueFormat);
        EXPECT_EQ(curve->CurveCaption(), value->Label);
        EXPECT_EQ(curve->UnitText(), value->UnitString(*Context));
    }
    EXPECT_FALSE(archive.LegendVisible());
    EXPECT_FALSE(archive.PropertyColumnVisible());
    // The design's settings.
    EXPECT_EQ(archive.CycleTime(), 1000);
    EXPECT_FALSE(archive.CycleFrameVisible());
    EXPECT_EQ(archive.MinWidth(), 9135.0F);
    EXPECT_EQ(archive.MinHeight(), 6675.0F);
    // Recording runs from the moment the page opens.
    EXPECT_TRUE(archive.Recording());
    EXPECT_EQ(archive.LanguageId(), Context->GUIManager().LanguageId());
    EXPECT_TRUE(SiteOf(*view).IsInitialized());
    EXPECT_TRUE(view->GetParamHelpCtl());
}

// Only a mask never set (-1) is rebuilt; every other value, 0 included, survives the opening.
TEST_F(ArchiveViewTest, OnlyAnUnsetCurveMaskIsRebuilt) {
    EXPECT_EQ(State->Archive->CheckCurveEnabled(), -1); // a new instance
    struct Case {
        int32_t stored;
        int16_t curveCount;
        int32_t after;
    };
    const std::vector<Case> cases = {{-1, 2, 3}, {0, 2, 0},  {1, 2, 1},  {2, 2, 2},
                                     {5, 2, 5},  {-1, 1, 1}, {-1, 0, 0}, {-1, 3, 3}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stored " << c.stored << ", curves " << c.curveCount);
        State->Archive->CheckCurveEnabled(c.stored);
        auto view = Make();
        ASSERT_TRUE(view);
        ArchiveOf(*view).CurveCount(c.curveCount);
        ASSERT_TRUE(view->IDtmActiveXControl_Init("archive" + std::to_string(++n), "", Dtm));
        EXPECT_EQ(State->Archive->CheckCurveEnabled(), c.after);
        EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
        // Reopened: the mask stays what the first opening left.
        auto again = Open("again" + std::to_string(n));
        EXPECT_EQ(State->Archive->CheckCurveEnabled(), c.after);
        EXPECT_TRUE(again->IDtmActiveXControl_PrepareToRelease());
    }
}

TEST_F(ArchiveViewTest, CurvesBeyondTheTwoFlowsAreDropped) {
    struct Case {
        int16_t curveCount;
        std::vector<std::string> keys;
    };
    const std::vector<Case> cases = {{3, {MassValue, VolumeValue}}, {1, {MassValue}}, {0, {}}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curveCount);
        auto view = Make();
        ASSERT_TRUE(view);
        ArchiveOf(*view).CurveCount(c.curveCount);
        ASSERT_TRUE(view->IDtmActiveXControl_Init("archive" + std::to_string(++n), "", Dtm));
        std::vector<std::string> keys;
        for (int32_t i = 1; i <= ArchiveOf(*view).Curves().Count(); ++i) {
            keys.push_back(ArchiveOf(*view).Curves().KeyOf(i).value_or("<no key>"));
        }
        EXPECT_EQ(keys, c.keys);
    }
}

TEST_F(ArchiveViewTest, CyclicRefreshModeSwitchesTheRecording) {
    auto view = Open();
    ASSERT_TRUE(view);
    auto& archive = ArchiveOf(*view);
    struct Case {
        int32_t mode;
        bool recording;
    };
    for (const Case& c : std::vector<Case>{{0, false}, {1, true}, {2, false}, {1, true}, {-1, false}}) {
        SCOPED_TRACE(c.mode);
        view->IPrivateGUICycle_SetCyclicRefresh(c.mode);
        EXPECT_EQ(archive.Recording(), c.recording);
    }
}

TEST_F(ArchiveViewTest, CycleTimeGoesToTheArchiveControlOnly) {
    auto view = Open();
    ASSERT_TRUE(view);
    auto& archive = ArchiveOf(*view);
    view->IPrivateGUICycle_SetCycleTime(2000);
    EXPECT_EQ(archive.CycleTime(), 2000);
    EXPECT_TRUE(archive.Recording());
}

TEST_F(ArchiveViewTest, AChangeRefreshesOnlyTheCurveOfThatVeryElement) {
    auto view = Open();
    ASSERT_TRUE(view);
    auto& archive = ArchiveOf(*view);
    auto mass = Element(MassValue);
    mass->Label = "Mass flow (new)";

    MarkStale(archive);
    // The unit parameter alone, an element of the same name that is not the container's, and any other
    // element change no curve.
    auto lookalike = std::make_shared<datamodel::clsDataElement>();
    lookalike->Name = MassValue;
    for (const platform::runtime::ElementPtr& other :
         {platform::runtime::ElementPtr(Element("TRANS/1/FlowVarAr/MASS_FLOW_UNITS")),
          platform::runtime::ElementPtr(lookalike),
          platform::runtime::ElementPtr(Element("PHYS/TAG_DESC"))}) {
        view->IPrivateGUI_ParameterChanged(other, "");
        EXPECT_EQ(archive.Curves().Item(MassValue)->CurveCaption(), "stale");
    }

    view->IPrivateGUI_ParameterChanged(mass, "");
    EXPECT_EQ(archive.Curves().Item(MassValue)->CurveCaption(), "Mass flow (new)");
    EXPECT_EQ(archive.Curves().Item(MassValue)->UnitText(), mass->UnitString(*Context));
    EXPECT_EQ(archive.Curves().Item(VolumeValue)->CurveCaption(), "stale");
    EXPECT_EQ(archive.Curves().Item(VolumeValue)->UnitText(), "stale");
}

TEST_F(ArchiveViewTest, LanguageAndDataSetChangesRefreshEveryCurve) {
    auto view = Open();
    ASSERT_TRUE(view);
    auto& archive = ArchiveOf(*view);
    const std::vector<std::pair<const char*, std::function<void()>>> triggers = {
        {"language", [&] { view->IPrivateGUI_SetLanguage(1031); }},
        {"data set", [&] { view->IPrivateGUI_ParameterSetChanged(); }},
    };
    for (const auto& [what, trigger] : triggers) {
        SCOPED_TRACE(what);
        MarkStale(archive);
        trigger();
        for (const std::string& path : {MassValue, VolumeValue}) {
            EXPECT_EQ(archive.Curves().Item(path)->CurveCaption(), Element(path)->Label) << path;
            EXPECT_EQ(archive.Curves().Item(path)->UnitText(), Element(path)->UnitString(*Context)) << path;
        }
    }
    EXPECT_EQ(archive.LanguageId(), 1031);
}

TEST_F(ArchiveViewTest, TheLockReachesSiteAndArchiveControl) {
    Context->GUIManager().IsLocked(true);
    auto view = Open();
    ASSERT_TRUE(view);
    EXPECT_FALSE(SiteOf(*view).ControlsEnabled());
    EXPECT_FALSE(ArchiveOf(*view).ControlsEnabled());
    view->IPrivateGUI_LockStateChanged(false);
    EXPECT_TRUE(SiteOf(*view).ControlsEnabled());
    EXPECT_TRUE(ArchiveOf(*view).ControlsEnabled());
}

TEST_F(ArchiveViewTest, RecordingStateReachesTheHostsCyclePane) {
    Host = std::make_shared<PaneHost>();
    Host->Initialize();
    auto& extender = Host->Controls().Add(std::string(com::ProgIdPrefix) + "ctlArchive", "ctlArchive");
    auto view = dynamic_cast<ui::Extender&>(extender).ObjectAs<ctlArchive>();
    ASSERT_TRUE(view);
    Views.push_back(view);
    auto& cycle = Host->NavigationPanes().dtmInfo().Cycle();

    ASSERT_TRUE(view->IDtmActiveXControl_Init("nav.ctlArchive$", "", Dtm));
    EXPECT_EQ(cycle.CyclicRefresh(), 1);
    view->IPrivateGUICycle_SetCyclicRefresh(0);
    EXPECT_EQ(cycle.CyclicRefresh(), 0);
    view->IPrivateGUICycle_SetCyclicRefresh(1);
    EXPECT_EQ(cycle.CyclicRefresh(), 1);
    // A state the pane refuses is dropped without harm.
    EXPECT_NO_THROW(ArchiveOf(*view).CycleStateChanged.Raise([] { return std::string("test"); }, int16_t{7}));
    EXPECT_EQ(cycle.CyclicRefresh(), 1);
}

TEST_F(ArchiveViewTest, WithoutANavigationHostTheRecordingStateGoesNowhere) {
    auto view = Open();
    ASSERT_TRUE(view);
    EXPECT_NO_THROW(view->IPrivateGUICycle_SetCyclicRefresh(0));
    EXPECT_FALSE(ArchiveOf(*view).Recording());
}

TEST_F(ArchiveViewTest, FirstResizeIsTheReferenceLaterOnesKeepTheMargins) {
    auto view = Open();
    ASSERT_TRUE(view);
    const auto& archive = view->Get<ui::Extender>("ctlDTMArchive");
    const float left = archive.Left();
    const float top = archive.Top();
    const float width = archive.Width();
    const float height = archive.Height();

    view->SetExtent(10000, 8000);
    EXPECT_EQ(archive.Width(), width);
    EXPECT_EQ(archive.Height(), height);
    const float rightMargin = 10000 - (left + width);
    const float bottomMargin = 8000 - (top + height);

    view->SetExtent(12000, 9000);
    EXPECT_EQ(archive.Width(), 12000 - left - rightMargin);
    EXPECT_EQ(archive.Height(), 9000 - top - bottomMargin);
    view->SetExtent(11000, 8500);
    EXPECT_EQ(archive.Width(), 11000 - left - rightMargin);
    EXPECT_EQ(archive.Height(), 8500 - top - bottomMargin);
}

TEST_F(ArchiveViewTest, ReleaseStopsRecordingAndKeepsCurvesAndArchiveObject) {
    auto view = Open();
    ASSERT_TRUE(view);
    auto& archive = ArchiveOf(*view);
    State->Archive->CheckCurveEnabled(1);
    EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
    EXPECT_FALSE(archive.Recording());
    EXPECT_EQ(archive.Curves().Count(), 2);
    EXPECT_EQ(archive.Archive(), State->Archive);
    EXPECT_EQ(State->Archive->CheckCurveEnabled(), 1);
    EXPECT_FALSE(SiteOf(*view).IsInitialized());
    EXPECT_FALSE(Context->GUIManager().GetGUI("archive"));
}

} // namespace
} // namespace views
