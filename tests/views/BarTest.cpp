// The bar graph: what it paints for value, range, limits and mirroring, its properties and their storage.
#include "views/framework/ctlBar.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/PropertyBag.h"
#include "platform/controls/Scale.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/ViewDesign.h"
#include "views/framework/BarControls.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::com::Variant;
using platform::ui::FillBoxOp;
using platform::ui::OleColor;
using views::ctlBar;
namespace ui = platform::ui;
namespace com = platform::com;

constexpr OleColor BarColor = 0x0000FF;
constexpr OleColor MarkColor = 0x00FF00;
constexpr OleColor Background = 0x808080;
// 3015 twips wide: the drawing width W is one 15-twip pixel less, 3000; 400 high: the bar area is 100.
constexpr float BarWidth = 3015;
constexpr float BarHeight = 400;
constexpr float W = 3000;
constexpr float H = 100;
constexpr float Pixel = 15;

class BarTest : public ::testing::Test {
protected:
    BarTest() {
        views::RegisterBarControls(m_Classes, m_Kinds);
        bar = std::make_shared<ctlBar>(m_Kinds);
        bar->Initialize();
        bar->InitNew();
        bar->BackColor(Background);
        bar->Color(BarColor);
        bar->LimitColor(MarkColor);
        bar->SetExtent(BarWidth, BarHeight);
    }

    std::vector<FillBoxOp> Boxes() const {
        std::vector<FillBoxOp> boxes;
        for (const auto& op : bar->Canvas().Ops()) {
            if (const auto* box = std::get_if<FillBoxOp>(&op)) {
                boxes.push_back(*box);
            }
        }
        return boxes;
    }
    std::vector<FillBoxOp> BoxesOf(OleColor color) const {
        std::vector<FillBoxOp> boxes;
        for (const FillBoxOp& box : Boxes()) {
            if (box.color == color) {
                boxes.push_back(box);
            }
        }
        return boxes;
    }
    // Marks a moment: a repaint after it paints the new background colour.
    void ChangeBackgroundWithoutRepaint() { bar->BackColor(0x123456); }
    bool RepaintedSinceMark() const { return !BoxesOf(0x123456).empty(); }

    ui::KindRegistry m_Kinds = ui::KindRegistry::WithBuiltins();
    com::ClassRegistry m_Classes;
    std::shared_ptr<ctlBar> bar;
};

FillBoxOp Box(float x1, float x2, OleColor color) {
    return FillBoxOp{x1, 0, x2, H, color};
}

struct PaintCase {
    const char* name;
    double rangeMin;
    double rangeMax;
    Variant value;
    bool mirrored;
    std::optional<FillBoxOp> background; // the part beyond the value, as visible
    std::optional<FillBoxOp> barBox;     // the bar, as visible
};

class BarPaintTest : public BarTest, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(BarPaintTest, PaintsBackgroundThenBar) {
    const PaintCase& c = GetParam();
    bar->RangeMin(Variant(c.rangeMin));
    bar->RangeMax(Variant(c.rangeMax));
    bar->Mirrored(c.mirrored);
    bar->Value(c.value);

    std::vector<FillBoxOp> expected;
    if (c.background) {
        expected.push_back(*c.background);
    }
    if (c.barBox) {
        expected.push_back(*c.barBox);
    }
    std::vector<FillBoxOp> painted;
    for (const FillBoxOp& box : Boxes()) {
        if (box.color != MarkColor) {
            painted.push_back(box);
        }
    }
    EXPECT_EQ(painted, expected);
}

INSTANTIATE_TEST_SUITE_P(
    ValueAndRange, BarPaintTest,
    ::testing::Values(PaintCase{"QuarterOfPositiveRange", 0, 100, Variant(25), false, Box(750, W, Background),
                                Box(0, 750, BarColor)},
                      PaintCase{"NegativeValueRunsLeftFromZero", -50, 50, Variant(-25.0), false,
                                Box(750, W, Background), Box(750, 1500, BarColor)},
                      PaintCase{"EmptyRangeIsOnePixelAtZero", 40, 40, Variant(25), false,
                                Box(0, W, Background), Box(0, Pixel, BarColor)},
                      PaintCase{"MirroredRunsToThreeQuarters", 0, 100, Variant(25), true,
                                Box(750, W, Background), Box(0, 2250, BarColor)},
                      // Not clamped: the bar reaches the right edge and the display list clips it there.
                      PaintCase{"AboveMaximumToTheEdge", 0, 100, Variant(150), false,
                                Box(W, BarWidth, Background), Box(0, BarWidth, BarColor)},
                      // The bar would lie left of the control: nothing of it is visible.
                      PaintCase{"BelowMinimumInvisible", 0, 100, Variant(-20), false, Box(0, W, Background),
                                std::nullopt},
                      PaintCase{"EmptyValueCountsAsZero", 0, 100, Variant(), false, Box(0, W, Background),
                                Box(0, Pixel, BarColor)},
                      PaintCase{"NumericTextIsANumber", 0, 100, Variant("50"), false,
                                Box(1500, W, Background), Box(0, 1500, BarColor)},
                      // A value without a number has no place: the area is cleared and no bar painted.
                      PaintCase{"NullValuePaintsNoBar", 0, 100, Variant::Null(), false, Box(0, W, Background),
                                std::nullopt},
                      PaintCase{"TextValuePaintsNoBar", 0, 100, Variant("n/a"), false, Box(0, W, Background),
                                std::nullopt}),
    [](const ::testing::TestParamInfo<PaintCase>& info) { return std::string(info.param.name); });

TEST_F(BarTest, LimitMarksArePixelWideAtTheirPositions) {
    bar->LimitMin(Variant(10));
    bar->LimitMax(Variant(90.0f));
    EXPECT_EQ(BoxesOf(MarkColor),
              (std::vector<FillBoxOp>{Box(300, 315, MarkColor), Box(2700, 2715, MarkColor)}));
    // The marks are painted last, over the bar.
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().color, MarkColor);

    // Mirroring moves the bar, not the marks.
    bar->Mirrored(true);
    EXPECT_EQ(BoxesOf(MarkColor),
              (std::vector<FillBoxOp>{Box(300, 315, MarkColor), Box(2700, 2715, MarkColor)}));
}

TEST_F(BarTest, LimitsNeverSetStandAtZero) {
    bar->Value(Variant(50));
    EXPECT_EQ(BoxesOf(MarkColor), (std::vector<FillBoxOp>{Box(0, 15, MarkColor), Box(0, 15, MarkColor)}));
}

TEST_F(BarTest, LimitOutsideTheRangeIsClippedAway) {
    bar->LimitMin(Variant(-10));
    bar->LimitMax(Variant(200));
    EXPECT_TRUE(BoxesOf(MarkColor).empty());
}

TEST_F(BarTest, EmptyRangePaintsNoMarks) {
    bar->LimitMin(Variant(10));
    bar->RangeMax(Variant(0));
    EXPECT_TRUE(BoxesOf(MarkColor).empty());
}

TEST_F(BarTest, RepaintsOnlyForAChangeOfWhatItShows) {
    bar->Value(Variant(25));

    ChangeBackgroundWithoutRepaint();
    bar->Value(Variant(25.0)); // equal by value
    bar->UserLanguage(7);
    EXPECT_FALSE(RepaintedSinceMark());
    EXPECT_EQ(bar->UserLanguage(), 7);
    EXPECT_EQ(bar->Scale1().UserLanguage(), 7);

    bar->Value(Variant(26));
    EXPECT_TRUE(RepaintedSinceMark());
}

TEST_F(BarTest, RepaintsOnTheScalesEvent) {
    ChangeBackgroundWithoutRepaint();
    bar->Caption("Volume flow");
    EXPECT_TRUE(RepaintedSinceMark());
    EXPECT_EQ(bar->Scale1().Caption(), "Volume flow");
}

TEST_F(BarTest, ResizePlacesTheScaleInTheLowerThreeQuarters) {
    bar->SetExtent(2000, 800);
    const auto& site = bar->Get<ui::Extender>("Scale1");
    EXPECT_FLOAT_EQ(site.Left(), 0);
    EXPECT_FLOAT_EQ(site.Top(), 200);
    EXPECT_FLOAT_EQ(site.Width(), 2000);
    EXPECT_FLOAT_EQ(site.Height(), 600);
    EXPECT_FLOAT_EQ(bar->Scale1().ScaleWidth(), 2000);
}

TEST_F(BarTest, ShowSwitchesTheScalesOptionOn) {
    EXPECT_FALSE(bar->Scale1().Option(ctlBar::ScaleShowOption));
    bar->ShowWindow();
    EXPECT_TRUE(bar->Scale1().Option(ctlBar::ScaleShowOption));
}

TEST_F(BarTest, RangeGoesThroughTheScaleAndItsTextForm) {
    bar->RangeMin(Variant(0.1f));
    EXPECT_EQ(bar->Scale1().RangeMin(), 0.1);
    EXPECT_EQ(bar->Scale1().DisplayMin(), 0.1);
    EXPECT_EQ(bar->RangeMin().Type(), com::VarType::Double);
    EXPECT_EQ(bar->RangeMin().AsDouble(), 0.1);
    bar->RangeMax(Variant("250"));
    EXPECT_EQ(bar->RangeMax().AsDouble(), 250.0);
}

TEST_F(BarTest, RangeThatIsNoNumberFailsAndChangesNothing) {
    for (const Variant& bad : {Variant("abc"), Variant::Null(), Variant("")}) {
        SCOPED_TRACE(bad.TypeName());
        bar->ClearPropertiesChanged();
        EXPECT_THROW(bar->RangeMin(bad), com::ComError);
        EXPECT_THROW(bar->RangeMax(bad), com::ComError);
        EXPECT_EQ(bar->RangeMin().AsDouble(), 0.0);
        EXPECT_EQ(bar->RangeMax().AsDouble(), 100.0);
        EXPECT_FALSE(bar->PropertiesChanged());
    }
}

TEST_F(BarTest, PersistedPropertiesAnnounceTheirChange) {
    std::vector<std::string> changed;
    bar->OnPropertyChanged.Connect([&](const std::string& name) { changed.push_back(name); });
    bar->Caption("Mass flow");
    bar->Color(0x111111);
    bar->LimitColor(0x222222);
    bar->RangeMin(Variant(-5));
    bar->RangeMax(Variant(5));
    bar->Mirrored(true);
    // Not persisted, or not changed: no announcement.
    bar->Value(Variant(1));
    bar->LimitMin(Variant(2));
    bar->UserLanguage(9);
    bar->Caption("Mass flow");
    bar->RangeMin(Variant(-5.0));
    EXPECT_EQ(changed, (std::vector<std::string>{"Caption", "Color", "LimitColor", "RangeMin", "RangeMax",
                                                 "Mirrored"}));
}

TEST_F(BarTest, SaveAndLoadKeepTheDesignedProperties) {
    com::PropertyBag fresh;
    bar->Save(fresh);
    // A new bar has everything at its default, so nothing but the colours the fixture set is stored.
    EXPECT_FALSE(fresh.Contains("RangeMin"));
    EXPECT_FALSE(fresh.Contains("RangeMax"));
    EXPECT_FALSE(fresh.Contains("Mirrored"));
    EXPECT_FALSE(fresh.Contains("Caption"));

    bar->Caption("Out");
    bar->RangeMin(Variant(0.1f));
    bar->RangeMax(Variant(12.5));
    bar->Mirrored(true);
    bar->Value(Variant(3)); // not stored
    com::PropertyBag bag;
    bar->Save(bag);
    EXPECT_EQ(bag.ReadProperty("RangeMin").Type(), com::VarType::Double);
    EXPECT_EQ(bag.ReadProperty("RangeMin").AsDouble(), 0.1);
    EXPECT_EQ(bag.ReadProperty("Color").AsLong(), static_cast<int32_t>(BarColor));
    EXPECT_FALSE(bag.Contains("Value"));

    auto loaded = std::make_shared<ctlBar>(m_Kinds);
    loaded->Initialize();
    loaded->Load(bag);
    EXPECT_EQ(loaded->Caption(), "Out");
    EXPECT_EQ(loaded->Color(), BarColor);
    EXPECT_EQ(loaded->LimitColor(), MarkColor);
    EXPECT_EQ(loaded->Scale1().RangeMin(), 0.1);
    EXPECT_EQ(loaded->RangeMin().AsDouble(), 0.1);
    EXPECT_EQ(loaded->RangeMax().AsDouble(), 12.5);
    EXPECT_TRUE(loaded->Mirrored());
    EXPECT_TRUE(loaded->Value().IsEmpty());
}

TEST_F(BarTest, DesignOfAHostingViewSetsTheStoredProperties) {
    auto host = std::make_shared<ui::UserControl>("ctlHost");
    ui::LoadDesign(*host, R"(<view name="ctlHost" width="6000" height="2000">
  <ctlBar name="barAIOut" left="0" top="0" width="3015" height="400" color="&amp;HFF&amp;"
          limitcolor="&amp;HFF00&amp;" rangemin="0.1" rangemax="50" mirrored="true"/>
</view>)",
                   m_Kinds);
    auto hosted = host->Get<ui::Extender>("barAIOut").ObjectAs<ctlBar>();
    ASSERT_TRUE(hosted);
    EXPECT_EQ(hosted->Color(), 0xFFu);
    EXPECT_EQ(hosted->LimitColor(), 0xFF00u);
    EXPECT_EQ(hosted->RangeMin().AsDouble(), 0.1);
    EXPECT_EQ(hosted->RangeMax().AsDouble(), 50.0);
    EXPECT_TRUE(hosted->Mirrored());
    EXPECT_FLOAT_EQ(hosted->ScaleWidth(), 3015);
}

TEST(BarControlsTest, RegistersKindsAndClasses) {
    ui::KindRegistry kinds = ui::KindRegistry::WithBuiltins();
    com::ClassRegistry classes;
    views::RegisterBarControls(classes, kinds);
    ASSERT_NE(kinds.Find("Scale"), nullptr);
    ASSERT_NE(kinds.FindByProgId("RX38T906_4_02.ctlBar"), nullptr);
    ASSERT_NE(kinds.FindByProgId("RX38T906_4_02.ctlScrollPane"), nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<ctlBar>(classes.Create("RX38T906_4_02.ctlBar")));
    EXPECT_TRUE(classes.IsRegistered("RX38T906_4_02.ctlScrollPane"));
}

} // namespace
