// The scrolling pane: scroll bar range and visibility, scrolling its children, resizing, pages and search.
#include "views/framework/ctlScrollPane.h"

#include "SearchTestSupport.h"
#include "platform/com/ComError.h"
#include "platform/com/PropertyBag.h"
#include "platform/ui/UserControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using views::ctlScrollPane;
namespace ui = platform::ui;
namespace com = platform::com;

// The pane's design size; the client width is 4800 - 255 - 40.
constexpr float PaneWidth = 4800;
constexpr float PaneHeight = 3600;
constexpr float ClientWidth = 4505;

// A page of a given height, made at run time by ProgID as the tabbed block view makes its pages.
class SizedPage : public ui::UserControl {
public:
    explicit SizedPage(float height) : UserControl("ctlSizedPage") { SetDesignSize(3000, height); }
};

class ScrollPaneTest : public ::testing::Test {
protected:
    ScrollPaneTest() {
        m_Kinds.Register(ui::UserControlKind(
            "ctlSizedPage", [this] { return std::make_shared<SizedPage>(m_NextHeight); }, {},
            "Test.SizedPage"));
        pane = std::make_shared<ctlScrollPane>();
        pane->SetKinds(&m_Kinds);
        pane->Initialize();
        pane->InitNew();
        pane->ShowWindow();
    }

    ui::Control& AddPage(const std::string& name, float height) {
        m_NextHeight = height;
        return pane->AddControl("Test.SizedPage", name);
    }

    ui::KindRegistry m_Kinds = ui::KindRegistry::WithBuiltins();
    float m_NextHeight = 0;
    std::shared_ptr<ctlScrollPane> pane;
};

TEST_F(ScrollPaneTest, EmptyPaneHidesTheScrollBar) {
    EXPECT_FLOAT_EQ(pane->ScaleWidth(), PaneWidth);
    EXPECT_FLOAT_EQ(pane->ScaleHeight(), PaneHeight);
    EXPECT_FALSE(pane->VScroll().Visible());
}

TEST_F(ScrollPaneTest, ScrollBarShowsOnlyWhenAChildReachesBelowTheBottom) {
    struct Case {
        float pageHeight;
        bool visible;
        int16_t max;
    };
    for (const Case& c :
         {Case{PaneHeight, false, 0}, Case{PaneHeight + 1, true, 101}, Case{5000, true, 1500}}) {
        SCOPED_TRACE(c.pageHeight);
        AddPage("page", c.pageHeight);
        EXPECT_EQ(pane->VScroll().Visible(), c.visible);
        if (c.visible) {
            EXPECT_EQ(pane->VScroll().Max(), c.max);
        }
        pane->RemoveControl("page");
    }
}

TEST_F(ScrollPaneTest, AddedPageIsHiddenAtTheTopLeftAsWideAsTheClientArea) {
    ui::Control& page = AddPage("Physical", 5000);
    EXPECT_FALSE(page.Visible());
    EXPECT_FLOAT_EQ(page.Left(), 0);
    EXPECT_FLOAT_EQ(page.Top(), 0);
    EXPECT_FLOAT_EQ(page.Width(), ClientWidth);
    EXPECT_FLOAT_EQ(page.Height(), 5000);
    EXPECT_FLOAT_EQ(pane->VScroll().Left(), ClientWidth);
}

TEST_F(ScrollPaneTest, StepsFollowThePaneHeight) {
    pane->SetExtent(PaneWidth, 4215);
    EXPECT_EQ(pane->VScroll().LargeChange(), 3372);
    EXPECT_EQ(pane->VScroll().SmallChange(), 422);
}

TEST_F(ScrollPaneTest, ScrollValueIsHeldWithinTheRange) {
    ui::Control& page = AddPage("Physical", 5000);
    pane->ScrollValue(2000);
    EXPECT_EQ(pane->VScroll().Value(), 1500);
    EXPECT_FLOAT_EQ(page.Top(), -1500);
    pane->ScrollValue(-5);
    EXPECT_EQ(pane->VScroll().Value(), 0);
    EXPECT_FLOAT_EQ(page.Top(), 0);
}

TEST_F(ScrollPaneTest, ScrollingMovesChildrenOnScreenAndKeepsTheirContentPositions) {
    ui::Control& first = AddPage("first", 5000);
    ui::Control& second = AddPage("second", 1000);
    second.Top(2000);

    pane->ScrollValue(300);
    EXPECT_FLOAT_EQ(first.Top(), -300);
    EXPECT_FLOAT_EQ(second.Top(), 1700);
    EXPECT_FLOAT_EQ(pane->ContentTop(first), 0);
    EXPECT_FLOAT_EQ(pane->ContentTop(second), 2000);

    // Dragging the thumb scrolls too.
    pane->VScroll().Visible(true);
    pane->VScroll().UserScroll(100, true);
    EXPECT_FLOAT_EQ(first.Top(), -100);

    pane->ScrollValue(0);
    EXPECT_FLOAT_EQ(first.Top(), 0);
    EXPECT_FLOAT_EQ(second.Top(), 2000);
}

TEST_F(ScrollPaneTest, WidthChangeWidensChildrenAndMovesTheScrollBarOnly) {
    ui::Control& page = AddPage("Physical", 5000);
    page.Height(9000); // the range is not recomputed by a width change
    pane->SetExtent(PaneWidth + 200, PaneHeight);
    EXPECT_FLOAT_EQ(page.Width(), ClientWidth + 200);
    EXPECT_FLOAT_EQ(pane->VScroll().Left(), ClientWidth + 200);
    EXPECT_EQ(pane->VScroll().Max(), 1500);
}

TEST_F(ScrollPaneTest, HeightChangeRecomputesTheRange) {
    AddPage("Physical", 5000);
    pane->SetExtent(PaneWidth, 3000);
    EXPECT_EQ(pane->VScroll().Max(), 2100);
    EXPECT_FLOAT_EQ(pane->VScroll().Height(), 2960);
    // 40 twips or less leave the scroll bar's height as it is.
    pane->SetExtent(PaneWidth, 40);
    EXPECT_FLOAT_EQ(pane->VScroll().Height(), 2960);
}

TEST_F(ScrollPaneTest, RangeIsMeasuredInTheContentWhileScrolled) {
    ui::Control& page = AddPage("Physical", 5000);
    pane->ScrollValue(1000);
    pane->SetExtent(PaneWidth, 3000);
    // The page still reaches 5000 in the content, though its top is above the edge on screen.
    EXPECT_EQ(pane->VScroll().Max(), 2100);
    EXPECT_EQ(pane->VScroll().Value(), 1000);
    EXPECT_FLOAT_EQ(page.Top(), -1000);
}

TEST_F(ScrollPaneTest, NewPageKeepsTheScrollPositionAsFarAsItsRangeAllows) {
    struct Case {
        float newHeight;
        int16_t value; // the scroll position after the page change
    };
    for (const Case& c : {Case{6000, 500}, Case{3900, 400}, Case{2000, 0}}) {
        SCOPED_TRACE(c.newHeight);
        AddPage("old", 5000);
        pane->ScrollValue(500);
        pane->RemoveControl("old");
        ui::Control& page = AddPage("new", c.newHeight);
        EXPECT_EQ(pane->VScroll().Value(), c.value);
        EXPECT_FLOAT_EQ(page.Top(), -c.value);
        EXPECT_FLOAT_EQ(pane->ContentTop(page), 0);
        pane->RemoveControl("new");
        pane->ScrollValue(0);
    }
}

TEST_F(ScrollPaneTest, GrowingPastItsContentScrollsBackToTheTop) {
    ui::Control& page = AddPage("Physical", 5000);
    pane->ScrollValue(500);
    pane->SetExtent(PaneWidth, 6000);
    EXPECT_FALSE(pane->VScroll().Visible());
    EXPECT_FLOAT_EQ(page.Top(), 0);
}

TEST_F(ScrollPaneTest, RemovingAnUnknownChildRaises) {
    try {
        pane->RemoveControl("nothing");
        FAIL() << "no error";
    } catch (const com::ComError& error) {
        EXPECT_EQ(error.Number(), ui::errControlNotFound);
    }
}

TEST_F(ScrollPaneTest, BackColorIsStoredWhenNotTheDefault) {
    com::PropertyBag bag;
    pane->Save(bag);
    EXPECT_FALSE(bag.Contains("BackColor"));
    EXPECT_EQ(pane->BackColor(), ui::vbButtonFace);

    pane->BackColor(0x00FFFF);
    EXPECT_TRUE(pane->PropertiesChanged());
    pane->Save(bag);
    auto restored = std::make_shared<ctlScrollPane>();
    restored->Initialize();
    restored->Load(bag);
    EXPECT_EQ(restored->BackColor(), 0x00FFFFu);
}

// ---- the pane in the view search -------------------------------------------------------------------

class ScrollPaneSearchTest : public ::testing::Test {
protected:
    ScrollPaneSearchTest() {
        m_Kinds.AddPage("ctlTestBlock", R"(<view name="ctlTestBlock" width="4000" height="6000">
  <Label name="lblTitle" left="0" top="0" width="2000" height="255" caption="Title"/>
  <Frame name="frmLimits" left="0" top="2000" width="3000" height="2000" caption="Limits">
    <ctlParameter name="ctlParameter" index="3" left="120" top="400" width="2500" height="315"
                  parametertag="PHYS/TAG_DESC"/>
  </Frame>
</view>)");
        pane = std::make_shared<ctlScrollPane>();
        pane->SetKinds(&m_Kinds.kinds);
        pane->Initialize();
        pane->InitNew();
        pane->ShowWindow();
        pane->AddControl("Test.ctlTestBlock", "Physical").Visible(true);
    }

    views::searchtest::SearchKinds m_Kinds;
    std::shared_ptr<ctlScrollPane> pane;
};

TEST_F(ScrollPaneSearchTest, PagesAreSearchedThroughThePane) {
    const auto found = pane->IPrivateNavigation_FindParameters("PHYS/TAG_DESC", "ctlScrollPane");
    ASSERT_EQ(found.Count(), 1);
    EXPECT_EQ(found.Item(1)->Pfad, "ctlScrollPane.Physical.ctlParameter.3");

    const auto keys = pane->IPrivateNavigation_GetDictKeys("ctlScrollPane");
    ASSERT_TRUE(keys.Exists("ctlScrollPane.Physical.lblTitle"));
    EXPECT_EQ(keys.Item("ctlScrollPane.Physical.lblTitle")->DictKey, "ctlTestBlock_lblTitle");
    EXPECT_EQ(pane->IPrivateNavigation_GetParameters("").Count(), 1);
}

TEST_F(ScrollPaneSearchTest, FollowsOnlyPathsItsContainerHandsIt) {
    // No context: an empty path never takes a pending jump.
    EXPECT_FALSE(pane->IPrivateNavigation_ShowControl("", ""));
    EXPECT_TRUE(
        pane->IPrivateNavigation_ShowControl("ctlScrollPane.Physical.ctlParameter.3", "ctlScrollPane"));
}

TEST_F(ScrollPaneSearchTest, JumpScrollsThePaneToTheControlFound) {
    auto page = pane->Get<ui::Extender>("Physical").ObjectAs<views::searchtest::SearchPage>();
    ASSERT_TRUE(page);
    const ui::Control& control = page->Controls().Item("ctlParameter", 3);
    views::ScrollHostingPaneTo(*page, &control);
    // The control's top in the page counts its frame: 2000 + 400.
    EXPECT_EQ(pane->VScroll().Value(), 2400);
    EXPECT_FLOAT_EQ(pane->Get<ui::Extender>("Physical").Top(), -2400);
}

} // namespace
