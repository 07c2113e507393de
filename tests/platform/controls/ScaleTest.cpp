#include "platform/controls/Scale.h"

#include "platform/com/ComError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace platform::controls {
namespace {

class ScaleTest : public ::testing::Test {
protected:
    ScaleTest() {
        scale.Initialize();
        scale.InitNew();
        scale.SetExtent(1515, 600); // a drawing width of 1500 twips (one pixel less)
        scale.Changed.Connect([this] { ++changes; });
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const ui::DrawOp& op : scale.Canvas().Ops()) {
            if (const auto* text = std::get_if<ui::TextOp>(&op)) {
                texts.push_back(text->text);
            }
        }
        return texts;
    }
    std::vector<float> Ticks() const {
        std::vector<float> ticks;
        for (const ui::DrawOp& op : scale.Canvas().Ops()) {
            if (const auto* line = std::get_if<ui::LineOp>(&op); line && line->x1 == line->x2) {
                ticks.push_back(line->x1);
            }
        }
        return ticks;
    }

    Scale scale;
    int changes = 0;
};

TEST_F(ScaleTest, ANewScaleHasBothPairsAtZeroToHundred) {
    EXPECT_EQ(scale.Caption(), "");
    EXPECT_EQ(scale.RangeMin(), 0);
    EXPECT_EQ(scale.RangeMax(), 100);
    EXPECT_EQ(scale.DisplayMin(), 0);
    EXPECT_EQ(scale.DisplayMax(), 100);
    EXPECT_FALSE(scale.Mirrored());
}

TEST_F(ScaleTest, TheRangeIsReadBackAndTheDisplayPairIsWhatIsDrawn) {
    scale.RangeMin(-50);
    scale.RangeMax(50);
    EXPECT_EQ(scale.RangeMin(), -50);
    EXPECT_EQ(scale.RangeMax(), 50);
    EXPECT_EQ(changes, 0); // the range alone changes nothing shown
    EXPECT_EQ(scale.DisplayMin(), 0);

    scale.DisplayMin(scale.RangeMin());
    scale.DisplayMax(scale.RangeMax());
    EXPECT_EQ(changes, 2);
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 11U);
    EXPECT_EQ(texts.front(), "-50");
    EXPECT_EQ(texts[5], "0");
    EXPECT_EQ(texts.back(), "50");
}

TEST_F(ScaleTest, OnlyChangesOfWhatIsShownRaiseChanged) {
    scale.UserLanguage(7);
    scale.SetOption(13003, true);
    scale.DisplayMax(100); // equal
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(scale.UserLanguage(), 7);
    EXPECT_TRUE(scale.Option(13003));
    EXPECT_FALSE(scale.Option(1));
    scale.Caption("m3/h");
    scale.Mirrored(true);
    scale.Mirrored(true);
    EXPECT_EQ(changes, 2);
}

TEST_F(ScaleTest, PositionsFollowTheDisplayRangeAndMirroring) {
    struct Case {
        double min, max;
        bool mirrored;
        double value;
        float x;
    };
    const Case cases[] = {
        {0, 100, false, 25, 375},   {-50, 50, false, -25, 375}, {0, 100, true, 25, 1125},
        {0, 100, false, 150, 2250}, {5, 5, false, 5, 0}, // an empty range puts everything at 0
    };
    for (const Case& c : cases) {
        scale.DisplayMin(c.min);
        scale.DisplayMax(c.max);
        scale.Mirrored(c.mirrored);
        EXPECT_FLOAT_EQ(scale.PositionOf(c.value), c.x) << c.min << ".." << c.max << " " << c.value;
    }
}

TEST_F(ScaleTest, PaintsTenIntervalsAndTheCaption) {
    scale.Caption("Flow");
    const std::vector<float> ticks = Ticks();
    ASSERT_EQ(ticks.size(), 11U);
    EXPECT_FLOAT_EQ(ticks[1], 150);
    EXPECT_FLOAT_EQ(ticks.back(), 1500);
    EXPECT_EQ(Texts().back(), "Flow");

    scale.Mirrored(true);
    EXPECT_FLOAT_EQ(Ticks().front(), 1500); // the minimum lies at the right edge
    EXPECT_EQ(Texts().front(), "0");
}

TEST_F(ScaleTest, BoundsThatAreNotFiniteRaise380AndChangeNothing) {
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        try {
            scale.RangeMax(bad);
            ADD_FAILURE();
        } catch (const com::ComError& e) {
            EXPECT_EQ(e.Number(), 380);
        }
        EXPECT_THROW(scale.DisplayMin(bad), com::ComError);
    }
    EXPECT_EQ(scale.RangeMax(), 100);
    EXPECT_EQ(scale.DisplayMin(), 0);
}

} // namespace
} // namespace platform::controls
