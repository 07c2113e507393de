#include "platform/controls/ctlHeadline.h"

#include "platform/com/ComError.h"
#include "platform/controls/NavigationControls.h"
#include "platform/ui/ViewDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform::controls {
namespace {

std::vector<int32_t> ShownIcons(const ctlHeadline& headline) {
    std::vector<int32_t> shown;
    for (int32_t i = 1; i <= ctlHeadline::StateIconCount; ++i) {
        if (headline.StateIconShown(i)) {
            shown.push_back(i);
        }
    }
    return shown;
}

TEST(HeadlineTest, DeviceStateIsABitMaskOfTheFourIcons) {
    struct Case {
        int32_t mask;
        std::vector<int32_t> hidden; // SetStateVisible(i, False), in this order
        std::vector<int32_t> shown;
    };
    const Case cases[] = {
        {0, {}, {}},          {1, {}, {1}},       {8, {}, {4}}, {15, {}, {1, 2, 3, 4}},
        {15, {3, 2}, {1, 4}},                     // what the navigation view leaves
        {2, {3, 2}, {}},      {0x19, {}, {1, 4}}, // bits beyond the fourth have no icon
    };
    for (const Case& c : cases) {
        ctlHeadline headline;
        headline.DeviceState(c.mask);
        for (int32_t i : c.hidden) {
            headline.SetStateVisible(i, false);
        }
        EXPECT_EQ(ShownIcons(headline), c.shown) << c.mask;
        EXPECT_EQ(headline.DeviceState(), c.mask);
    }
}

TEST(HeadlineTest, IconIndicesOutsideOneToFourRaise381) {
    ctlHeadline headline;
    for (int32_t index : {0, 5, -1}) {
        try {
            headline.SetStateVisible(index, false);
            ADD_FAILURE() << index;
        } catch (const com::ComError& e) {
            EXPECT_EQ(e.Number(), 381);
        }
        EXPECT_THROW(headline.SetStateToolTip(index, "x"), com::ComError);
        EXPECT_THROW(headline.StateIconShown(index), com::ComError);
    }
}

TEST(HeadlineTest, SettingsDefaultAndRoundTripThroughTheBag) {
    ctlHeadline headline;
    headline.Load(com::PropertyBag());
    EXPECT_TRUE(headline.HeadlineVisible());
    EXPECT_TRUE(headline.DeviceIconVisible());
    EXPECT_TRUE(headline.ToolTipsEnabled());
    for (int32_t i = 1; i <= ctlHeadline::StateIconCount; ++i) {
        EXPECT_EQ(headline.StateToolTip(i), "Status");
        EXPECT_TRUE(headline.StateVisible(i));
    }
    com::PropertyBag saved;
    headline.Save(saved);
    EXPECT_TRUE(saved.Empty()); // defaults are not stored

    headline.DeviceTypeName("Tarvo");
    headline.SetStateToolTip(4, "Failure");
    headline.SetStateVisible(2, false);
    headline.DeviceState(8);
    headline.Save(saved);
    EXPECT_EQ(com::CStr(saved.ReadProperty("stdheadline_devicetypename")), "Tarvo");
    EXPECT_EQ(com::CStr(saved.ReadProperty("stdheadline_devicestatetooltip4")), "Failure");

    ctlHeadline restored;
    restored.Load(saved);
    EXPECT_EQ(restored.DeviceTypeName(), "Tarvo");
    EXPECT_EQ(restored.StateToolTip(4), "Failure");
    EXPECT_FALSE(restored.StateVisible(2));
    EXPECT_EQ(ShownIcons(restored), (std::vector<int32_t>{4}));
}

TEST(HeadlineTest, ADesignWithItsKeysLoads) {
    ui::KindRegistry kinds = ui::KindRegistry::WithBuiltins();
    com::ClassRegistry classes;
    RegisterNavigationControls(kinds, classes);
    const std::string design =
        "<view name=\"ctlIdent\" width=\"6000\" height=\"1000\">"
        "<ctlHeadline name=\"ctlHeadline1\" left=\"0\" top=\"0\" width=\"6000\" "
        "height=\"700\" stdheadline_visible=\"true\" stdheadline_devicestate=\"0\" "
        "stdheadline_devicestatetooltip1=\"Status\" stdheadline_devicestatevisible3=\"false\" "
        "stdheadline_deviceicon=\"\" stdheadline_devicetypenametooltip=\"Type\"/>"
        "</view>";
    EXPECT_EQ(ui::FormatIssues(ui::LintDesignText(design, kinds)), "");
    ui::UserControl view("ctlIdent");
    ui::LoadDesign(view, design, kinds);
    auto headline = view.Get<ui::Extender>("ctlHeadline1").ObjectAs<ctlHeadline>();
    ASSERT_NE(headline, nullptr);
    EXPECT_FALSE(headline->StateVisible(3));
    EXPECT_EQ(headline->DeviceTypeNameToolTip(), "Type");
    view.Terminate();
}

TEST(HeadlineTest, IconsLoadFromPathsWithEitherSeparator) {
    const std::string folder = DTM_TEST_INSTALL_DIR;
    ctlHeadline headline;
    headline.DeviceIcon(folder + "\\Resources\\" + "Tarvo3PA.bmp");
    headline.CompanyIcon(folder + "/Resources/companyIcon.bmp");
    ASSERT_NE(headline.DeviceIconPicture(), nullptr);
    ASSERT_NE(headline.CompanyIconPicture(), nullptr);
    EXPECT_EQ(headline.DeviceIcon(), folder + "\\Resources\\Tarvo3PA.bmp"); // the path as written

    headline.DeviceIcon(folder + "/Resources/none.bmp");
    EXPECT_EQ(headline.DeviceIconPicture(), nullptr);
}

TEST(HeadlineTest, PaintsTheShownStateIconsInTheirColours) {
    ctlHeadline headline;
    headline.SetExtent(6000, 600);
    headline.DeviceTypeName("Tarvo3-PA");
    headline.DeviceState(9);
    headline.Refresh();
    std::vector<ui::OleColor> boxes;
    bool name = false;
    for (const ui::DrawOp& op : headline.Canvas().Ops()) {
        if (const auto* box = std::get_if<ui::FillBoxOp>(&op)) {
            boxes.push_back(box->color);
        }
        if (const auto* text = std::get_if<ui::TextOp>(&op)) {
            name = name || (text->text == "Tarvo3-PA" && text->font.bold);
        }
    }
    EXPECT_TRUE(name);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), ctlHeadline::StateColors[0]), 1);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), ctlHeadline::StateColors[3]), 1);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), ctlHeadline::StateColors[1]), 0);
}

} // namespace
} // namespace platform::controls
