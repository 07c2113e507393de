// The diagnosis overview page: its request list (the diagnosis read twice), its read-only answers, the
// read/write control as its only helper, and its design's tags against the real model.
#include "views/online/ctlDiagOView.h"

#include "platform/controls/ctlParameter.h"
#include "tests/views_online/OnlineViewsBTestSupport.h"

#include <gtest/gtest.h>

namespace views::testing {
namespace {

using DiagOViewTest = OverviewPageFixture;

TEST_F(DiagOViewTest, ReadAddsElevenRequestsAndWriteNone) {
    auto view = Open("ctlDiagOView");
    ASSERT_TRUE(view);
    const auto raised = RaiseRequestEvents(*view, false);
    EXPECT_EQ(raised.read, (std::vector<std::string>{"PHYS/TAG_DESC", "PHYS/DEVICE_MAN_ID", "PHYS/DEVICE_ID",
                                                     "PHYS/DEVICE_SER_NUM", "PHYS/SOFTWARE_REVISION",
                                                     "PHYS/HARDWARE_REVISION", "PHYS/DEVICE_INSTAL_DATE",
                                                     "PHYS/MANU/ACCESS_LEVEL", "PHYS/DIAGNOSIS",
                                                     "PHYS/DIAGNOSIS_EXTENSION", "PHYS/DIAGNOSIS"}));
    EXPECT_TRUE(raised.write.empty());
}

TEST_F(DiagOViewTest, HasNoCycleAndIsReadOnly) {
    auto view = Open("ctlDiagOView");
    ASSERT_TRUE(view);
    EXPECT_EQ(dynamic_cast<IPrivateGUICycle*>(view.get()), nullptr);
    EXPECT_EQ(view->Controls().Find("ctlCycle1"), nullptr);
    EXPECT_EQ(view->IPrivateGUIReadWriteSaveLoad_ReadWriteSaveLoadOption(), 1);
    EXPECT_FALSE(view->IPrivateGUIReadWriteSaveLoad_WriteParameter());
    EXPECT_FALSE(view->IPrivateGUIReadWriteSaveLoad_ReadParameter());
    EXPECT_TRUE(view->GetParamHelpCtl());
}

// This page keeps the control types of its design: the diagnosis stays a bit list.
TEST_F(DiagOViewTest, DiagnosisControlsStayBitLists) {
    auto view = Open("ctlDiagOView");
    ASSERT_TRUE(view);
    view->IPrivateGUI_ParameterSetChanged();
    for (int index : {8, 9}) {
        auto& extender = view->Get<platform::ui::Extender>("ctlParameter", index);
        EXPECT_EQ(extender.ObjectAs<platform::controls::ctlParameter>()->ControlType(),
                  platform::controls::pctBitList)
            << index;
    }
}

TEST_F(DiagOViewTest, DesignTagsNameElementsOfTheModel) {
    const auto issues = LintDesign("ctlDiagOView");
    EXPECT_TRUE(issues.empty()) << platform::ui::FormatIssues(issues);
}

} // namespace
} // namespace views::testing
