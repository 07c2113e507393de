// Keeping margins on resize, and the separator: its widths, its stored title and its view pattern.
#include "tests/views/ViewBaseTestSupport.h"

#include "platform/com/ComError.h"
#include "platform/com/PropertyBag.h"
#include "platform/ui/StdControls.h"
#include "views/framework/ControlResize.h"
#include "views/framework/ctlSeparator.h"

#include <gmock/gmock.h>

namespace views::testing {
namespace {

using platform::com::ComError;

constexpr const char* ResizeDesign = R"(
<view name="ctlResizeView" width="6000" height="4000">
  <Frame name="frmWide" left="100" top="200" width="5000" height="3000"/>
  <Label name="lblArr" index="0" left="100" top="3400" width="1000" height="255"/>
  <Label name="lblArr" index="1" left="1200" top="3400" width="1000" height="255"/>
</view>)";

class ResizeView : public ui::UserControl {
public:
    ResizeView() : UserControl("ctlResizeView") {
        Initialize();
        ui::LoadDesign(*this, ResizeDesign);
    }
};

TEST(CtlResize, MarginsAreKeptPerMode) {
    struct Case {
        const char* label;
        ControlResizeMode mode;
        float viewWidth, viewHeight;
        float width, height;
    };
    const Case cases[] = {
        {"both_grow", crmBoth, 8000, 5000, 7000, 4000},
        {"width_only", crmWidth, 8000, 5000, 7000, 3000},
        {"height_only", crmHeight, 8000, 5000, 5000, 4000},
        {"both_shrink", crmBoth, 3000, 2000, 2000, 1000},
        // Narrower than left edge plus margin: no size of 0 or below is applied (1000 - 900 - 100 = 0).
        {"too_narrow", crmBoth, 1000, 900, 5000, 3000},
        {"exactly_zero_is_not_applied", crmWidth, 1000, 4000, 5000, 3000},
        {"unknown_mode", static_cast<ControlResizeMode>(3), 8000, 5000, 5000, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ResizeView view;
        auto& frame = view.Controls().Item("frmWide");
        clsCtlResize resize;
        resize.Add(view, frame);
        EXPECT_TRUE(resize.IsInit());
        view.SetExtent(c.viewWidth, c.viewHeight);
        resize.Resize(view, frame, c.mode);
        EXPECT_EQ(frame.Width(), c.width);
        EXPECT_EQ(frame.Height(), c.height);
        EXPECT_EQ(frame.Left(), 100);
        EXPECT_EQ(frame.Top(), 200);
    }
}

TEST(CtlResize, ARefusedRegistrationSwitchesAllResizingOff) {
    ResizeView view;
    auto& frame = view.Controls().Item("frmWide");
    clsCtlResize resize;
    resize.Add(view, frame);
    resize.Add(view, view.Controls().Item("lblArr", 0));
    resize.Add(view, view.Controls().Item("lblArr", 1)); // the same Name
    EXPECT_FALSE(resize.IsInit());
    view.SetExtent(8000, 5000);
    resize.Resize(view, frame, crmBoth);
    resize.Resize(view, view.Controls().Item("lblArr", 0), crmBoth);
    EXPECT_EQ(frame.Width(), 5000);
    EXPECT_EQ(view.Controls().Item("lblArr", 0).Width(), 1000);
    // A later successful registration switches it on again, with the margins of the first.
    auto& other = view.Controls().Add("VB.Label", "lblOther");
    resize.Add(view, other);
    EXPECT_TRUE(resize.IsInit());
    resize.Resize(view, frame, crmBoth);
    EXPECT_EQ(frame.Width(), 7000); // the margin taken at 6000 wide: 6000 - 5100 = 900
}

TEST(CtlResize, AnUnregisteredControlFailsOnlyWhileSwitchedOn) {
    ResizeView view;
    clsCtlResize resize;
    auto& label = view.Controls().Item("lblArr", 0);
    EXPECT_NO_THROW(resize.Resize(view, label, crmBoth));
    resize.Add(view, view.Controls().Item("frmWide"));
    EXPECT_THROW(resize.Resize(view, label, crmWidth), ComError);
}

class SeparatorTest : public ViewFixture {};

TEST_F(SeparatorTest, WidthChangesMoveFrameAndTitleByTheSameAmount) {
    struct Case {
        const char* label;
        float dWidth, dHeight;
    };
    const Case cases[] = {{"grow", 300, 0}, {"shrink", -300, 0}, {"height_only", 0, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto separator =
            std::dynamic_pointer_cast<ctlSeparator>(classes.Create("RX38T906_4_02.ctlSeparator"));
        ASSERT_TRUE(separator);
        auto& frame = separator->Get<ui::Frame>("frmFrame");
        auto& title = separator->Get<ui::Label>("lblTitle");
        const float frameWidth = frame.Width(), titleWidth = title.Width();
        const float frameHeight = frame.Height(), titleHeight = title.Height();
        separator->SetExtent(separator->ScaleWidth() + c.dWidth, separator->ScaleHeight() + c.dHeight);
        EXPECT_EQ(frame.Width(), frameWidth + c.dWidth);
        EXPECT_EQ(title.Width(), titleWidth + c.dWidth);
        EXPECT_EQ(frame.Height(), frameHeight);
        EXPECT_EQ(title.Height(), titleHeight);
        EXPECT_EQ(separator->LastWidth(), separator->ScaleWidth());
    }
}

TEST_F(SeparatorTest, TitleIsStoredAlways) {
    ctlSeparator fresh;
    fresh.Caption("x");
    fresh.InitNew();
    EXPECT_EQ(fresh.Caption(), "");

    platform::com::PropertyBag empty;
    ctlSeparator restored;
    restored.Caption("x");
    restored.Load(empty);
    EXPECT_EQ(restored.Caption(), "");
    platform::com::PropertyBag saved;
    restored.Save(saved);
    EXPECT_TRUE(saved.Contains("Title")); // written even when empty

    restored.Caption("Inputs");
    platform::com::PropertyBag bag;
    restored.Save(bag);
    ctlSeparator reloaded;
    reloaded.Load(bag);
    EXPECT_EQ(reloaded.Caption(), "Inputs");
}

TEST_F(SeparatorTest, ItRegistersWithoutHelpOrTraceAndNeverRefusesRelease) {
    auto separator = std::make_shared<ctlSeparator>();
    EXPECT_EQ(separator->GetParamHelpCtl(), nullptr);
    ASSERT_TRUE(separator->IDtmActiveXControl_Init("nav.sep$", "", dtm));
    EXPECT_EQ(context->GUIManager().OpenGUIs(), 1);
    EXPECT_EQ(context->GUIManager().OpenMainGUIs(), 0);
    EXPECT_EQ(separator->Caption(), "Separator title");
    context->GUIManager().IsLocked(true); // no effect, and no failure
    EXPECT_TRUE(separator->IPrivateGUI_ValidateParameters());
    separator->ShowWindow();
    EXPECT_TRUE(separator->IDtmActiveXControl_PrepareToRelease());
    EXPECT_FALSE(separator->WindowShown());
    EXPECT_EQ(context->GUIManager().OpenGUIs(), 0);
    EXPECT_FALSE(separator->IDtmActiveXControl_Init("", "", dtm));
}

} // namespace
} // namespace views::testing
