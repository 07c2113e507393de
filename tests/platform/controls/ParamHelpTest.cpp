// The parameter help: where it shows itself for a control and what it records.
#include "platform/controls/ParameterControls.h"
#include "platform/controls/ctlParamHelp.h"
#include "platform/ui/ViewDesign.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::controls {
namespace {

namespace ui = platform::ui;

class HelpView : public ui::UserControl {
public:
    HelpView(const ui::KindRegistry& kinds, int32_t autoPosition) : UserControl("ctlHelpView") {
        SetKinds(&kinds);
        Initialize();
        ui::LoadDesign(*this,
                       R"(<view name="ctlHelpView" width="6000" height="3000">
  <ctlParameter name="ctlParameter" index="0" left="120" top="120" width="4000" height="315" parametertag="A"/>
  <Frame name="frmGroup" left="1000" top="1000" width="4800" height="1900" caption="frmGroup">
    <ctlParameter name="ctlParameter" index="1" left="4000" top="1500" width="700" height="315" parametertag="B"/>
  </Frame>
  <ctlParamHelp name="ctlParamHelp1" left="4500" top="120" width="1500" height="735" autoposition=")" +
                           std::to_string(autoPosition) + R"("/>
</view>)",
                       kinds);
    }
    ctlParamHelp& Help() { return *Get<ui::Extender>("ctlParamHelp1").ObjectAs<ctlParamHelp>(); }
    ui::Extender& HelpExtender() { return Get<ui::Extender>("ctlParamHelp1"); }
    int32_t ParamWindow(int16_t index) { return Get<ui::Extender>("ctlParameter", index).Object()->hWnd(); }
};

class ParamHelpTest : public ::testing::Test {
protected:
    ParamHelpTest() { RegisterParameterControls(kinds, classes); }
    ui::KindRegistry kinds = ui::KindRegistry::WithBuiltins();
    com::ClassRegistry classes;
};

TEST_F(ParamHelpTest, ShowHelpPlacesTheBoxAsAutopositionAsks) {
    struct Case {
        int32_t autoPosition;
        int16_t target;
        float left, top;
    };
    const std::vector<Case> cases = {
        {0, 0, 4500, 120},   // stays where it was designed
        {15, 0, 120, 435},   // below the first control
        {15, 1, 4500, 1765}, // above the control near the bottom, inside the view on the right
        {3, 1, 5000, 1765},  // follows the control; may leave the view
    };
    for (const Case& c : cases) {
        HelpView view(kinds, c.autoPosition);
        view.Help().HelpText("The low limit");
        view.Help().ShowHelp(view.ParamWindow(c.target));
        EXPECT_FLOAT_EQ(view.HelpExtender().Left(), c.left) << c.autoPosition << "/" << c.target;
        EXPECT_FLOAT_EQ(view.HelpExtender().Top(), c.top) << c.autoPosition << "/" << c.target;
        EXPECT_TRUE(view.HelpExtender().Visible());
        EXPECT_TRUE(view.Help().IsShowing());
        EXPECT_EQ(view.Help().ShownFor(), view.ParamWindow(c.target));
    }
}

TEST_F(ParamHelpTest, RecordsTextAndShowsAndPaintsTheText) {
    HelpView view(kinds, 15);
    view.Help().HelpText("First");
    view.Help().ShowHelp(12345); // no control of the view has this window: it shows where it lies
    EXPECT_EQ(view.Help().ShowCount(), 1);
    EXPECT_EQ(view.Help().ShownFor(), 12345);
    EXPECT_FLOAT_EQ(view.HelpExtender().Left(), 4500);
    view.Help().HelpText("Second");
    bool painted = false;
    for (const ui::DrawOp& op : view.Help().Canvas().Ops()) {
        if (const auto* text = std::get_if<ui::TextOp>(&op)) {
            painted = text->text == "Second";
        }
    }
    EXPECT_TRUE(painted);
    view.Help().HideHelp();
    EXPECT_FALSE(view.Help().IsShowing());
    EXPECT_FALSE(view.HelpExtender().Visible());
    EXPECT_EQ(view.Help().AutoPosition(), 15);
}

} // namespace
} // namespace platform::controls
