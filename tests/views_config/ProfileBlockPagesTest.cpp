// The profile block pages: block binding by BlockIndex, labels with relative indices, the persisted block
// index, the resize rule with the exempt block-index row, and jumps that scroll the hosting pane.
#include "views/config/ctlProfilFunctionBlockTOT.h"
#include "views/config/ctlProfilPhysicalBlock.h"
#include "views/config/ctlProfilTBFlowVarAr.h"

#include "datamodel/DesignParameterCheck.h"
#include "dtm/clsFunctionMan.h"
#include "platform/com/PropertyBag.h"
#include "platform/ui/EmbeddedDesigns.h"
#include "platform/ui/ViewDesign.h"
#include "tests/views_config/ConfigPagesTestSupport.h"
#include "views/framework/ctlScrollPane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace views {
namespace {

namespace ui = platform::ui;
using testing::BoundRows;
using testing::ConfigPagesFixture;
using testing::CountParameterControls;

struct BindCase {
    std::string page;
    int16_t blockIndex;
    std::string prefix;        // every bound element lies under it
    std::string sampleElement; // one element the page must show
};

std::ostream& operator<<(std::ostream& out, const BindCase& c) {
    return out << c.page << "/" << c.blockIndex;
}

class ProfileBindTest : public ConfigPagesFixture, public ::testing::WithParamInterface<BindCase> {};

TEST_P(ProfileBindTest, BindsEveryRowToTheBlockAndPrefixesTheRelativeIndex) {
    const BindCase& c = GetParam();
    Open(c.page, c.blockIndex);
    const auto rows = BoundRows(*Page);
    EXPECT_EQ(static_cast<int>(rows.size()), CountParameterControls(*Page));
    EXPECT_TRUE(rows.count(c.sampleElement)) << c.sampleElement;
    for (const auto& [path, control] : rows) {
        EXPECT_EQ(path.rfind(c.prefix, 0), 0u) << path;
        const auto element = Element(path);
        ASSERT_TRUE(element) << path;
        const std::string expected = element->RelIndex >= 0
                                         ? std::to_string(element->RelIndex) + ": " + element->Label
                                         : element->Label;
        EXPECT_EQ(control->LabelText(), expected) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ProfileBindTest,
    ::testing::Values(BindCase{"ctlProfilPhysicalBlock", 0, "PHYS/", "PHYS/DIAGNOSIS"},
                      // The physical page binds its own block whatever index it is given.
                      BindCase{"ctlProfilPhysicalBlock", 3, "PHYS/", "PHYS/MANU/CONE_NUMBER_TEXT"},
                      BindCase{"ctlProfilTBFlowVarAr", 1, "TRANS/1/FlowVarAr/",
                               "TRANS/1/FlowVarAr/CALIBR_FACTOR"},
                      BindCase{"ctlProfilFunctionBlockTOT", 2, "FUNC/2/TOT/", "FUNC/2/TOT/BATCH/PHASE"},
                      BindCase{"ctlProfilFunctionBlockTOT", 3, "FUNC/3/TOT/", "FUNC/3/TOT/TOTAL/Value"}));

using ProfilePageTest = ConfigPagesFixture;

TEST_F(ProfilePageTest, ALabelWithoutRelativeIndexIsTheElementLabelAlone) {
    Open("ctlProfilTBFlowVarAr", 1);
    const auto rows = BoundRows(*Page);
    bool sawIndexed = false;
    bool sawUnindexed = false;
    for (const auto& [path, control] : rows) {
        const auto element = Element(path);
        sawIndexed = sawIndexed || element->RelIndex >= 0;
        sawUnindexed = sawUnindexed || element->RelIndex < 0;
    }
    // Both kinds of label occur on the page, so the table above checks both forms.
    EXPECT_TRUE(sawIndexed);
    EXPECT_TRUE(sawUnindexed);
}

TEST_F(ProfilePageTest, ChangingBlockIndexAfterInitKeepsTheOldBlock) {
    Open("ctlProfilFunctionBlockTOT", 2);
    Page->BlockIndex(3);
    Page->IPrivateGUI_ParameterSetChanged();
    for (const auto& [path, control] : BoundRows(*Page)) {
        EXPECT_EQ(path.rfind("FUNC/2/TOT/", 0), 0u) << path;
    }
}

TEST_F(ProfilePageTest, BlockIndexIsPersistedOnlyWhenNotOne) {
    for (const char* page : {"ctlProfilTBFlowVarAr", "ctlProfilFunctionBlockTOT"}) {
        auto view = Create(page);
        EXPECT_EQ(view->BlockIndex(), 1) << page;
        platform::com::PropertyBag bag;
        view->Save(bag);
        EXPECT_FALSE(bag.Contains("BlockIndex")) << page;

        view->BlockIndex(3);
        view->Save(bag);
        auto restored = std::dynamic_pointer_cast<clsViewBase>(
            platform::com::ClassRegistry::Instance().Create(std::string("RX38T906_4_02.") + page));
        restored->Load(bag);
        EXPECT_EQ(restored->BlockIndex(), 3) << page;

        auto fromEmpty = std::dynamic_pointer_cast<clsViewBase>(
            platform::com::ClassRegistry::Instance().Create(std::string("RX38T906_4_02.") + page));
        fromEmpty->BlockIndex(5);
        fromEmpty->Load(platform::com::PropertyBag());
        EXPECT_EQ(fromEmpty->BlockIndex(), 1) << page;
        view->Terminate();
        restored->Terminate();
        fromEmpty->Terminate();
    }
}

// ---- resize ------------------------------------------------------------------------------------------

struct Geometry {
    std::string name;
    int16_t index;
    float width;
    bool blockIndexRow;
};

std::vector<Geometry> Snapshot(const clsProfileBlockPage& page) {
    std::vector<Geometry> shot;
    for (const auto& control : page.Controls()) {
        const auto* extender = dynamic_cast<const ui::Extender*>(control.get());
        const auto parameter = extender ? extender->ObjectAs<platform::controls::ctlParameter>() : nullptr;
        shot.push_back({control->Name(), control->OptionalIndex().value_or(-1), control->Width(),
                        parameter && !page.BlockIndexTag().empty() &&
                            parameter->parameterTag() == page.BlockIndexTag()});
    }
    return shot;
}

float LowestBottom(const ui::UserControl& page) {
    float bottom = 0;
    for (const auto& control : page.Controls()) {
        bottom = std::max(bottom, control->Top() + control->Height());
    }
    return bottom;
}

class ProfileResizeTest : public ConfigPagesFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(ProfileResizeTest, WidthChangesEveryControlButTheBlockIndexRowAndHeightFollowsTheContent) {
    auto page = std::dynamic_pointer_cast<clsProfileBlockPage>(Create(GetParam()));
    ASSERT_TRUE(page);
    const auto before = Snapshot(*page);
    const bool hasBlockIndexRow =
        std::any_of(before.begin(), before.end(), [](const Geometry& g) { return g.blockIndexRow; });
    EXPECT_EQ(hasBlockIndexRow, !page->BlockIndexTag().empty());

    for (const float delta : {500.0f, -800.0f}) {
        const auto start = Snapshot(*page);
        page->SetExtent(page->ScaleWidth() + delta, 40000);
        const auto after = Snapshot(*page);
        ASSERT_EQ(after.size(), start.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (start[i].name == "ctlParamSite1") {
                continue; // the invisible site has no width of its own to keep
            }
            const float expected = start[i].blockIndexRow ? start[i].width : start[i].width + delta;
            EXPECT_FLOAT_EQ(after[i].width, expected)
                << start[i].name << "(" << start[i].index << ") " << delta;
            if (start[i].blockIndexRow) {
                EXPECT_FLOAT_EQ(after[i].width, 2295);
            }
        }
        EXPECT_FLOAT_EQ(page->ScaleHeight(), LowestBottom(*page));
    }
    page->Terminate();
}

INSTANTIATE_TEST_SUITE_P(Pages, ProfileResizeTest,
                         ::testing::Values("ctlProfilPhysicalBlock", "ctlProfilTBFlowVarAr",
                                           "ctlProfilFunctionBlockTOT"));

// ---- jumps -------------------------------------------------------------------------------------------

TEST_F(ProfilePageTest, JumpFocusesTheRowAndScrollsTheHostingPane) {
    auto pane = std::make_shared<ctlScrollPane>();
    pane->InitNew();
    pane->ShowWindow();
    ui::Control& added = pane->AddControl("RX38T906_4_02.ctlProfilTBFlowVarAr", "TB");
    added.Visible(true);
    auto page = static_cast<ui::Extender&>(added).ObjectAs<clsProfileBlockPage>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->IDtmActiveXControl_Init("5D1E0B7A-0000-4000-8000-000000000002.TB1$", "", Dtm));

    ui::Control& row = page->Controls().Item("ctlParameter", 20);
    EXPECT_TRUE(page->IPrivateNavigation_ShowControl("TB.ctlParameter.20", "TB"));
    EXPECT_TRUE(row.HasFocus());
    const int expected = std::min<int>(static_cast<int>(row.Top()), pane->VScroll().Max());
    EXPECT_GT(expected, 0);
    EXPECT_EQ(pane->VScroll().Value(), expected);

    // A path meant for another page moves nothing.
    EXPECT_FALSE(page->IPrivateNavigation_ShowControl("PB.ctlParameter.3", "TB"));
    EXPECT_EQ(pane->VScroll().Value(), expected);
    page->IDtmActiveXControl_PrepareToRelease();
    pane->Terminate();
}

TEST_F(ProfilePageTest, EmptyPathNeverTakesThePendingJump) {
    Open("ctlProfilPhysicalBlock");
    auto functions = std::dynamic_pointer_cast<dtm::clsFunctionMan>(Context->Functions());
    ASSERT_TRUE(functions);
    functions->ControlPfad = "PB.ctlParameter.3";
    EXPECT_FALSE(dynamic_cast<IPrivateNavigation&>(*Page).IPrivateNavigation_ShowControl("", "PB"));
    EXPECT_EQ(functions->ControlPfad, "PB.ctlParameter.3");
}

TEST_F(ProfilePageTest, JumpOnAPageOutsideAPaneStillFocusesTheRow) {
    Open("ctlProfilPhysicalBlock");
    Page->ShowWindow();
    EXPECT_TRUE(
        dynamic_cast<IPrivateNavigation&>(*Page).IPrivateNavigation_ShowControl("PB.ctlParameter.7", "PB"));
    EXPECT_TRUE(Page->Controls().Item("ctlParameter", 7).HasFocus());
}

// ---- designs -----------------------------------------------------------------------------------------

TEST_F(ProfilePageTest, DesignTagsNameElementsForEveryHostBlock) {
    const std::pair<const char*, std::vector<datamodel::ParameterTagHost>> designs[] = {
        {"ctlProfilPhysicalBlock", {{}}},
        {"ctlProfilTBFlowVarAr", {{1, "", ""}}},
        {"ctlProfilFunctionBlockTOT", {{2, "", ""}, {3, "", ""}}},
    };
    ui::KindRegistry kinds = ui::KindRegistry::WithBuiltins();
    platform::com::ClassRegistry classes;
    platform::controls::RegisterParameterControls(kinds, classes);
    for (const auto& [name, hosts] : designs) {
        const auto design = ui::EmbeddedDesign(name);
        ASSERT_TRUE(design) << name;
        const auto issues = ui::LintDesignText(std::string(*design), kinds,
                                               datamodel::ParameterTagCheck(Context->Parameters(), hosts));
        EXPECT_TRUE(issues.empty()) << name << ": " << ui::FormatIssues(issues);
    }
}

} // namespace
} // namespace views
