// The identification, transducer input and input limits pages: fixed bindings, labels without relative
// index, no resizing, the documentation walk on a page never initialised and the pending jump.
#include "views/config/ctlIdent.h"
#include "views/config/ctlInput.h"
#include "views/config/ctlInputLimits.h"

#include "datamodel/DesignParameterCheck.h"
#include "dtm/clsFunctionMan.h"
#include "platform/ui/EmbeddedDesigns.h"
#include "platform/ui/ViewDesign.h"
#include "tests/views_config/ConfigPagesTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace views {
namespace {

namespace ui = platform::ui;
using testing::BoundRows;
using testing::ConfigPagesFixture;
using testing::CountParameterControls;

struct PageCase {
    std::string page;
    int rows;
    std::string sampleElement;
};

std::ostream& operator<<(std::ostream& out, const PageCase& c) {
    return out << c.page;
}

const PageCase PageCases[] = {
    {"ctlIdent", 23, "PHYS/MANU/ACCESS_LEVEL"},
    {"ctlInput", 2, "TRANS/1/FlowVarAr/ST_REV"},
    {"ctlInputLimits", 6, "TRANS/1/FlowVarAr/VOLUME_FLOW_HI_LIMIT"},
};

class FixedPageTest : public ConfigPagesFixture, public ::testing::WithParamInterface<PageCase> {};

TEST_P(FixedPageTest, BindsTheDesignTagsWithPlainLabels) {
    const PageCase& c = GetParam();
    // A block index given by a host must not move the rows off their fixed blocks.
    Open(c.page, 3);
    const auto rows = BoundRows(*Page);
    EXPECT_EQ(static_cast<int>(rows.size()), c.rows);
    EXPECT_TRUE(rows.count(c.sampleElement)) << c.sampleElement;
    for (const auto& [path, control] : rows) {
        EXPECT_EQ(control->parameterTag(), path);
        EXPECT_EQ(control->LabelText(), Element(path)->Label) << path;
    }
}

TEST_P(FixedPageTest, EnlargingThePageMovesNoControl) {
    auto page = Create(GetParam().page);
    using Box = std::tuple<float, float, float, float>;
    std::vector<Box> before;
    for (const auto& control : page->Controls()) {
        before.emplace_back(control->Left(), control->Top(), control->Width(), control->Height());
    }
    page->SetExtent(page->ScaleWidth() + 2000, page->ScaleHeight() + 3000);
    std::size_t i = 0;
    for (const auto& control : page->Controls()) {
        EXPECT_EQ(Box(control->Left(), control->Top(), control->Width(), control->Height()), before.at(i++))
            << control->Name();
    }
    page->Terminate();
}

TEST_P(FixedPageTest, DocumentationWalkListsEveryRowWithoutInit) {
    auto page = Create(GetParam().page);
    auto& navigation = dynamic_cast<IPrivateNavigation&>(*page);
    EXPECT_EQ(navigation.IPrivateNavigation_GetParameters("").Count(), GetParam().rows);
    EXPECT_EQ(CountParameterControls(*page), GetParam().rows);
    page->Terminate();
}

TEST_P(FixedPageTest, DesignTagsNameElementsOfTheModel) {
    const auto design = ui::EmbeddedDesign(GetParam().page);
    ASSERT_TRUE(design);
    ui::KindRegistry kinds = ui::KindRegistry::WithBuiltins();
    platform::com::ClassRegistry classes;
    platform::controls::RegisterParameterControls(kinds, classes);
    const auto issues = ui::LintDesignText(std::string(*design), kinds,
                                           datamodel::ParameterTagCheck(Context->Parameters(), {{}}));
    EXPECT_TRUE(issues.empty()) << ui::FormatIssues(issues);
}

INSTANTIATE_TEST_SUITE_P(Pages, FixedPageTest, ::testing::ValuesIn(PageCases));

using FixedPageJumpTest = ConfigPagesFixture;

TEST_F(FixedPageJumpTest, EmptyPathTakesThePendingJumpOfTheFunctionManager) {
    Open("ctlInputLimits");
    Page->ShowWindow();
    auto functions = std::dynamic_pointer_cast<dtm::clsFunctionMan>(Context->Functions());
    ASSERT_TRUE(functions);
    functions->ControlPfad = "Limits.ctlParameter.4";
    EXPECT_TRUE(dynamic_cast<IPrivateNavigation&>(*Page).IPrivateNavigation_ShowControl("", "Limits"));
    EXPECT_TRUE(Page->Controls().Item("ctlParameter", 4).HasFocus());
    EXPECT_TRUE(functions->ControlPfad.empty());
}

} // namespace
} // namespace views
