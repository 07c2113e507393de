#include "platform/ui/UserControl.h"

#include "UiTestSupport.h"
#include "platform/com/ClassRegistry.h"
#include "platform/loop/ManualLoop.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/ViewDesign.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

using test::RecordingControl;

class UserControlTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingControl> MakeView(const std::string& name) {
        auto view = std::make_shared<RecordingControl>(name, m_Log);
        view->SetKinds(&m_Kinds);
        return view;
    }
    loop::ManualLoop m_Loop;
    loop::ScopedCurrentLoop m_CurrentLoop{m_Loop};
    std::shared_ptr<std::vector<std::string>> m_Log = std::make_shared<std::vector<std::string>>();
    KindRegistry m_Kinds = test::TestKinds(m_Log);
    test::TraceCollector m_Trace;
};

// ---- timers on the manual clock
// ------------------------------------------------------------------------------

TEST_F(UserControlTest, TimersTickOnTheLoopAndRestartWhenEnabledOrReset) {
    struct Step {
        const char* action; // "interval N", "enable", "disable", "advance N"
        int32_t value;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<int64_t> ticks; // loop times of the ticks
    };
    const std::vector<Case> cases = {
        {"interval 0 never ticks", {{"advance", 5000}}, {}},
        {"ticks every interval", {{"interval", 500}, {"advance", 1600}}, {500, 1000, 1500}},
        {"enabling restarts", {{"interval", 500}, {"advance", 400}, {"enable", 0}, {"advance", 600}}, {900}},
        {"new interval restarts",
         {{"interval", 500}, {"advance", 300}, {"interval", 500}, {"advance", 500}},
         {800}},
        {"disabled never ticks", {{"interval", 500}, {"disable", 0}, {"advance", 2000}}, {}},
        {"re-enabled counts from then",
         {{"interval", 500}, {"disable", 0}, {"advance", 700}, {"enable", 0}, {"advance", 500}},
         {1200}},
        {"back to 0 stops", {{"interval", 500}, {"advance", 500}, {"interval", 0}, {"advance", 2000}}, {500}},
    };
    for (const Case& c : cases) {
        loop::ManualLoop loop;
        loop::ScopedCurrentLoop current(loop);
        auto view = MakeView("ctlCycle");
        auto timer = std::make_shared<Timer>();
        timer->Name("tmrCycle");
        view->Controls().Append(timer, nullptr);
        std::vector<int64_t> ticks;
        timer->Tick.Connect([&] { ticks.push_back(loop.Now()); });
        for (const Step& step : c.steps) {
            const std::string action = step.action;
            if (action == "interval") {
                timer->Interval(step.value);
            } else if (action == "enable") {
                timer->Enabled(true);
            } else if (action == "disable") {
                timer->Enabled(false);
            } else {
                loop.Advance(step.value);
            }
        }
        EXPECT_EQ(ticks, c.ticks) << c.what;
    }
}

TEST_F(UserControlTest, ATickHandlerMayStopItsTimerAndAFailingTickIsTraced) {
    auto view = MakeView("ctlCycle");
    auto timer = std::make_shared<Timer>();
    timer->Name("tmrCycle");
    view->Controls().Append(timer, nullptr);
    int ticks = 0;
    timer->Tick.Connect([&] {
        ++ticks;
        timer->Enabled(false); // the cycle switches its timer off on every tick
        throw com::ComError(5, "tick failed");
    });
    timer->Interval(100);
    EXPECT_NO_THROW(m_Loop.Advance(1000));
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(m_Trace.lines, std::vector<std::string>{"ctlCycle-tmrCycle_Timer: Error 5: tick failed"});
    EXPECT_THROW(timer->Interval(65536), com::ComError);
}

TEST_F(UserControlTest, TerminateAndRemoveStopTimersForGood) {
    auto view = MakeView("ctlCycle");
    auto timer = std::make_shared<Timer>();
    timer->Name("tmrCycle");
    view->Controls().Append(timer, nullptr);
    int ticks = 0;
    timer->Tick.Connect([&] { ++ticks; });
    timer->Interval(100);
    m_Loop.Advance(100);
    view->Terminate();
    timer->Enabled(true);
    m_Loop.Advance(1000);
    EXPECT_EQ(ticks, 1);
}

// ---- life cycle
// -------------------------------------------------------------------------------------------------

TEST_F(UserControlTest, LifeCycleHooksRunInTheToolkitsOrderAndOnlyOnce) {
    auto view = MakeView("ctlView");
    view->Initialize();
    view->Initialize();
    view->InitNew();
    view->SetExtent(2000, 1000);
    view->SetExtent(2000, 1000); // same size: no Resize
    view->ShowWindow();
    view->Refresh();
    view->SetFocus();
    view->SetAmbientLocaleID(1031);
    view->SetAmbientLocaleID(1031);
    view->LoseFocus();
    com::PropertyBag bag;
    view->PropertyChanged("Interval");
    EXPECT_TRUE(view->PropertiesChanged());
    view->Save(bag);
    EXPECT_FALSE(view->PropertiesChanged());
    view->Terminate();
    view->Terminate();
    EXPECT_EQ(*m_Log, (std::vector<std::string>{"ctlView:Initialize", "ctlView:InitProperties",
                                                "ctlView:Resize 2000x1000", "ctlView:Show", "ctlView:Paint",
                                                "ctlView:EnterFocus", "ctlView:AmbientChanged LocaleID",
                                                "ctlView:ExitFocus", "ctlView:WriteProperties",
                                                "ctlView:Terminate"}));
    EXPECT_TRUE(bag.Contains("Saved"));
    EXPECT_EQ(view->Canvas().Ops().size(), 1u);
}

TEST_F(UserControlTest, AFailingResizeIsTracedNotThrown) {
    auto view = MakeView("ctlView");
    view->failOnResize = true;
    EXPECT_NO_THROW(view->SetExtent(100, 100));
    EXPECT_EQ(m_Trace.lines,
              std::vector<std::string>{"ctlView-UserControl_Resize: Error 1001: resize broke"});
    EXPECT_EQ(view->ScaleWidth(), 100.0f);
}

TEST_F(UserControlTest, WindowHandlesAreNonZeroUniqueAndHideThroughShowWindow) {
    auto a = MakeView("a");
    auto b = MakeView("b");
    EXPECT_NE(a->hWnd(), 0);
    EXPECT_NE(a->hWnd(), b->hWnd());
    a->ShowWindow();
    EXPECT_TRUE(ShowWindow(a->hWnd(), 0));
    EXPECT_FALSE(a->WindowShown());
    EXPECT_FALSE(ShowWindow(a->hWnd(), 0));
    const int32_t gone = b->hWnd();
    b.reset();
    EXPECT_FALSE(ShowWindow(gone, 5)); // a handle of a destroyed control is inert
}

// ---- controls, extender, run-time add and remove
// ---------------------------------------------------------------------

TEST_F(UserControlTest, IndexOfASingleControlFailsAndLookupsTellSingleFromMembers) {
    auto view = MakeView("ctlView");
    LoadDesign(*view, R"(<view name="ctlView" width="100" height="100">
        <Label name="lbl"/><ctlParameter name="ctlParameter" index="0"/><ctlParameter name="ctlParameter" index="2"/>
      </view>)",
               m_Kinds);
    try {
        (void)view->Controls().Item("lbl").Index();
        FAIL();
    } catch (const com::ComError& error) {
        EXPECT_EQ(error.Number(), errObjectNotAnArray);
    }
    EXPECT_EQ(view->Controls().Item("ctlParameter", 2).Index(), 2);
    EXPECT_EQ(view->Controls().Find("ctlParameter"), nullptr); // no single control of that name
    EXPECT_EQ(view->Controls().Find("ctlParameter", 1), nullptr);
    EXPECT_EQ(view->Controls().Item(1).OptionalIndex(), int16_t{0}); // 0-based collection
    EXPECT_THROW(view->Controls().Item(3), com::ComError);
}

TEST_F(UserControlTest, ExtenderCarriesNamePlacementAndVisibilityOfItsObject) {
    auto view = MakeView("ctlView");
    LoadDesign(*view, R"(<view name="ctlView" width="5000" height="3000">
        <Frame name="frm" left="100" top="100" width="4000" height="2000">
          <ctlParameter name="ctlParameter" index="3" left="240" top="600" width="4095" height="315"/>
        </Frame></view>)",
               m_Kinds);
    Extender& extender = view->Get<Extender>("ctlParameter", 3);
    auto inner = extender.ObjectAs<RecordingControl>();
    EXPECT_EQ(inner->Extender(), &extender);
    EXPECT_EQ(inner->ParentView(), view.get());
    EXPECT_EQ(extender.Parent(), view.get());
    EXPECT_EQ(extender.Name(), "ctlParameter");
    EXPECT_EQ(extender.TypeName(), "ctlParameter");
    m_Log->clear();

    view->ShowWindow(); // shows the nested controls with it
    extender.Move(0, 0, 3000, 400);
    EXPECT_EQ(inner->ScaleWidth(), 3000.0f);
    extender.Visible(false);
    extender.Visible(true);
    EXPECT_EQ(*m_Log, (std::vector<std::string>{"ctlView:Show", "ctlParameter:Show",
                                                "ctlParameter:Resize 3000x400"}));
    EXPECT_TRUE(inner->WindowShown());
    ShowWindow(inner->hWnd(), 0); // the window hides, the extender's Visible stays
    EXPECT_TRUE(extender.Visible());
    EXPECT_FALSE(inner->WindowShown());

    view->SetAmbientLocaleID(1036);
    EXPECT_EQ(inner->AmbientLocaleID(), 1036);
    EXPECT_EQ(m_Log->back(), "ctlParameter:AmbientChanged LocaleID");
}

TEST_F(UserControlTest, RunTimeAddCreatesHiddenByProgIdAndRemoveTerminates) {
    com::ClassRegistry& classes = com::ClassRegistry::Instance();
    classes.Register("ctlTestPage",
                     [this] { return std::make_shared<RecordingControl>("ctlTestPage", m_Log); });
    auto pane = MakeView("ctlScrollPane");

    Control& page = pane->Controls().Add("RX38T906_4_02.ctlTestPage", "Physical");
    EXPECT_FALSE(page.Visible());
    EXPECT_EQ(page.TypeName(), "ctlTestPage");
    EXPECT_EQ(*m_Log, (std::vector<std::string>{"ctlTestPage:Initialize", "ctlTestPage:InitProperties"}));
    Control& button = pane->Controls().Add("VB.CommandButton", "cmdHelp");
    EXPECT_NE(dynamic_cast<CommandButton*>(&button), nullptr);
    EXPECT_EQ(pane->Controls().Count(), 2);

    try {
        pane->Controls().Add("RX38T906_4_02.ctlTestPage", "physical");
        FAIL();
    } catch (const com::ComError& error) {
        EXPECT_EQ(error.Number(), errControlNameInUse);
    }
    try {
        pane->Controls().Add("RX38T906_4_02.ctlNoSuchView", "x");
        FAIL();
    } catch (const com::ComError& error) {
        EXPECT_EQ(error.Number(), com::errCantCreateObject);
    }

    std::weak_ptr<UserControl> inner = dynamic_cast<Extender&>(page).Object();
    pane->Controls().Remove("Physical");
    EXPECT_EQ(m_Log->back(), "ctlTestPage:Terminate");
    EXPECT_TRUE(inner.expired()); // the collection held the only reference
    EXPECT_EQ(pane->Controls().Count(), 1);
    try {
        pane->Controls().Remove("Physical");
        FAIL();
    } catch (const com::ComError& error) {
        EXPECT_EQ(error.Number(), errControlNotFound);
    }
    classes.Unregister("RX38T906_4_02.ctlTestPage");
}

TEST_F(UserControlTest, RemovingAContainerRemovesWhatLiesInIt) {
    auto view = MakeView("ctlView");
    LoadDesign(*view, R"(<view name="ctlView" width="100" height="100">
        <Frame name="frm"><Label name="a"/><PictureBox name="pic"><Label name="b"/></PictureBox></Frame><Label name="c"/>
      </view>)",
               m_Kinds);
    view->Controls().Remove("frm");
    ASSERT_EQ(view->Controls().Count(), 1);
    EXPECT_EQ(view->Controls().Item(0).Name(), "c");
    EXPECT_EQ(view->StackingOrder(nullptr).size(), 1u);
}

// ---- stacking order and focus
// -------------------------------------------------------------------------------------------

TEST_F(UserControlTest, EarlierInTheDesignLiesOnTopAndZOrderChangesIt) {
    auto view = MakeView("ctlStacked");
    std::ifstream in(test::DesignPath("good/ctlStacked.design.xml"));
    std::stringstream text;
    text << in.rdbuf();
    LoadDesign(*view, text.str(), m_Kinds);

    struct Probe {
        float x, y;
        const char* expected;
    };
    auto check = [&](const std::vector<Probe>& probes, const char* when) {
        for (const Probe& p : probes) {
            Control* hit = view->HitTest(p.x, p.y);
            EXPECT_EQ(hit ? hit->Name() : std::string("none"), p.expected)
                << when << " at " << p.x << "," << p.y;
        }
    };
    check({{100, 100, "cmdTop"},
           {700, 700, "cmdTop"},
           {1200, 1200, "lblInFrame"},
           {2000, 2000, "frmUnder"},
           {2800, 200, "lblBottom"},
           {3100, 100, "none"}},
          "as designed");
    view->Get<Label>("lblBottom").ZOrder(0);
    check({{100, 100, "lblBottom"}, {2000, 2000, "lblBottom"}}, "bottom label raised");
    view->Get<Label>("lblBottom").ZOrder(1);
    view->Get<CommandButton>("cmdTop").ZOrder(1);
    check({{100, 100, "lblBottom"}, {700, 700, "lblInFrame"}}, "button lowered");
    view->Get<Frame>("frmUnder").Visible(false);
    check({{700, 700, "lblBottom"}}, "frame hidden");
}

TEST_F(UserControlTest, FocusFollowsTabOrderAndSkipsWhatCannotTakeIt) {
    auto view = MakeView("ctlView");
    LoadDesign(*view, R"(<view name="ctlView" width="100" height="100">
        <CommandButton name="cmdC" tab="3"/><Label name="lbl" tab="0"/><CheckBox name="chkA" tab="1"/>
        <TextBox name="txtB" tab="2" enabled="false"/></view>)",
               m_Kinds);
    std::vector<std::string> focus;
    for (const ControlPtr& control : view->Controls()) {
        control->GotFocus.Connect([&, c = control.get()] { focus.push_back("+" + c->Name()); });
        control->LostFocus.Connect([&, c = control.get()] { focus.push_back("-" + c->Name()); });
    }
    view->SetFocus();
    view->FocusNext();
    view->FocusNext();
    EXPECT_THROW(view->Get<TextBox>("txtB").SetFocus(), com::ComError);
    EXPECT_THROW(view->Get<Label>("lbl").SetFocus(), com::ComError);
    view->Get<CheckBox>("chkA").Visible(false); // hiding the focused control moves the focus on
    EXPECT_EQ(focus,
              (std::vector<std::string>{"+chkA", "-chkA", "+cmdC", "-cmdC", "+chkA", "-chkA", "+cmdC"}));
}

} // namespace
} // namespace platform::ui
