// The block information page: its request list and how it follows the block kinds of the data set, the
// control types of its cells, the channel text of the AI row, and its design's tags against the real model.
#include "views/online/ctlDiagBlockInfo.h"

#include "datamodel/clsDataElement.h"
#include "platform/controls/ctlParameter.h"
#include "platform/ui/StdControls.h"
#include "tests/views_online/OnlineViewsBTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace views::testing {
namespace {

namespace ui = platform::ui;
using datamodel::clsDataElement;

class DiagBlockInfoTest : public OverviewPageFixture {
protected:
    std::shared_ptr<clsDataElement> Element(const std::string& path) const {
        return std::dynamic_pointer_cast<clsDataElement>(Context->Parameters().GetElement(path));
    }
};

std::vector<std::string> BlockRows(const std::string& prefix) {
    return {prefix + "TAG_DESC", prefix + "ST_REV", prefix + "MODE_BLK/"};
}

// The list follows "~/BLOCK/<n>": a function block of neither kind is left out, the rest stay in order.
TEST_F(DiagBlockInfoTest, RequestListFollowsTheBlockKinds) {
    struct Case {
        const char* name;
        int16_t block;
        const char* kind;
        std::vector<std::string> functionBlocks;
    };
    const Case cases[] = {
        {"device set", 0, "", {"FUNC/1/AI/", "FUNC/2/TOT/", "FUNC/3/TOT/"}},
        {"block 2 of neither kind", 2, "XX", {"FUNC/1/AI/", "FUNC/3/TOT/"}},
        {"block 3 an AI block", 3, "AI", {"FUNC/1/AI/", "FUNC/2/TOT/", "FUNC/3/AI/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dtm = Configured();
        if (c.block != 0) {
            auto kind = std::dynamic_pointer_cast<clsDataElement>(
                dtm->Context()->Parameters().GetElement("~/BLOCK/" + std::to_string(c.block)));
            ASSERT_TRUE(kind);
            kind->InitialValue = platform::com::Variant(std::string(c.kind));
        }
        auto viewPtr = std::make_shared<ctlDiagBlockInfo>();
        auto& view = *viewPtr;
        std::vector<std::string> expected = {"PHYS/TAG_DESC",
                                             "PHYS/ST_REV",
                                             "PHYS/MODE_BLK/",
                                             "TRANS/1/FlowVarAr/TAG_DESC",
                                             "TRANS/1/FlowVarAr/ST_REV",
                                             "TRANS/1/FlowVarAr/MODE_BLK/"};
        for (const auto& prefix : c.functionBlocks) {
            for (const auto& path : BlockRows(prefix)) {
                // A block path the model does not declare (an AI block 3) cannot be requested.
                if (dtm->Context()->Parameters().GetElement(path)) {
                    expected.push_back(path);
                }
            }
        }
        expected.push_back("FUNC/1/AI/SIMULATE/");
        expected.push_back("PHYS/DIAGNOSIS");
        ASSERT_TRUE(view.IDtmActiveXControl_Init("nav.ctlDiagBlockInfo$", "", dtm));
        const auto raised = RaiseRequestEvents(view, true);
        EXPECT_EQ(raised.read, expected);
        EXPECT_EQ(raised.cycle, expected);
        EXPECT_TRUE(raised.write.empty());
        if (c.block == 0) {
            EXPECT_EQ(expected.size(), 17u);
        }
        if (c.block == 2) {
            EXPECT_EQ(expected.size(), 14u);
            // The table keeps its row of the second block.
            EXPECT_EQ(view.Get<ui::Extender>("ctlParameter", 46)
                          .ObjectAs<platform::controls::ctlParameter>()
                          ->parameterTag(),
                      "FUNC/2/TOT/TAG_DESC");
        }
        EXPECT_TRUE(view.IDtmActiveXControl_PrepareToRelease());
        view.Terminate();
    }
}

TEST_F(DiagBlockInfoTest, EveryCellShowsASingleValueAfterInitAndEverySetChange) {
    auto view = Open("ctlDiagBlockInfo");
    ASSERT_TRUE(view);
    std::vector<std::shared_ptr<platform::controls::ctlParameter>> cells;
    for (const auto& control : view->Controls()) {
        if (IsParameterControl(*control)) {
            cells.push_back(
                static_cast<ui::Extender&>(*control).ObjectAs<platform::controls::ctlParameter>());
        }
    }
    ASSERT_EQ(cells.size(), 16u);
    for (auto& cell : cells) {
        EXPECT_EQ(cell->ControlType(), platform::controls::pctSingleValue);
        cell->ControlType(platform::controls::pctValueList);
    }
    view->IPrivateGUI_ParameterSetChanged();
    for (auto& cell : cells) {
        EXPECT_EQ(cell->ControlType(), platform::controls::pctSingleValue);
    }
}

TEST_F(DiagBlockInfoTest, AIRowAloneGetsTheChannelText) {
    auto channel = Element("FUNC/1/AI/CHANNEL");
    ASSERT_TRUE(channel);
    channel->TransientValue = platform::com::Variant::Long(277);
    auto view = Open("ctlDiagBlockInfo");
    ASSERT_TRUE(view);
    const std::string suffix = channel->GetStrValueFromIdxList(277);
    EXPECT_FALSE(suffix.empty());
    EXPECT_EQ(view->Get<ui::Label>("lblAI1").Caption(), "lblAI1" + suffix);
    EXPECT_EQ(view->Get<ui::Label>("lblTOT2").Caption(), "lblTOT2");
    EXPECT_EQ(view->Get<ui::Label>("lblBlock").Caption(), "Block");
}

TEST_F(DiagBlockInfoTest, CycleInterfaceAndReadOnlyAnswers) {
    auto view = Open("ctlDiagBlockInfo");
    ASSERT_TRUE(view);
    auto* cycle = dynamic_cast<IPrivateGUICycle*>(view.get());
    ASSERT_NE(cycle, nullptr);
    cycle->IPrivateGUICycle_SetCycleTime(2000);
    EXPECT_EQ(CycleOf(*view).Interval(), 2000);
    EXPECT_TRUE(CycleOf(*view).AutomateDynamicIcons());
    EXPECT_EQ(view->IPrivateGUIReadWriteSaveLoad_ReadWriteSaveLoadOption(), 1);
    EXPECT_FALSE(view->IPrivateGUIReadWriteSaveLoad_WriteParameter());
}

TEST_F(DiagBlockInfoTest, DesignTagsNameElementsOfTheModel) {
    const auto issues = LintDesign("ctlDiagBlockInfo");
    EXPECT_TRUE(issues.empty()) << platform::ui::FormatIssues(issues);
}

} // namespace
} // namespace views::testing
