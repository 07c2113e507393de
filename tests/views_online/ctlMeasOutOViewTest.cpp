// The outputs overview page: its request list, the channel text of the AI row, the control types after a
// set change, the cycle interface and its design's tags against the real model.
#include "views/online/ctlMeasOutOView.h"

#include "datamodel/clsDataElement.h"
#include "platform/controls/ctlParameter.h"
#include "platform/ui/StdControls.h"
#include "tests/views_online/OnlineViewsBTestSupport.h"

#include <gtest/gtest.h>

namespace views::testing {
namespace {

namespace ui = platform::ui;
using datamodel::clsDataElement;

class MeasOutOViewTest : public OverviewPageFixture {
protected:
    std::shared_ptr<clsDataElement> Element(const std::string& path) const {
        return std::dynamic_pointer_cast<clsDataElement>(Context->Parameters().GetElement(path));
    }
};

TEST_F(MeasOutOViewTest, ReadAndCycleAddTheListAndWriteAddsNothing) {
    auto view = Open("ctlMeasOutOView");
    ASSERT_TRUE(view);
    const std::vector<std::string> expected = {"FUNC/1/AI/OUT/", "FUNC/1/AI/SIMULATE/", "FUNC/2/TOT/TOTAL/",
                                               "FUNC/3/TOT/TOTAL/", "PHYS/DIAGNOSIS"};
    const auto raised = RaiseRequestEvents(*view, true);
    EXPECT_EQ(raised.read, expected);
    EXPECT_EQ(raised.cycle, expected);
    EXPECT_TRUE(raised.write.empty());
}

TEST_F(MeasOutOViewTest, IsReadOnlyAtAnyTime) {
    ctlMeasOutOView unopened;
    EXPECT_EQ(unopened.IPrivateGUIReadWriteSaveLoad_ReadWriteSaveLoadOption(), 1);
    EXPECT_FALSE(unopened.IPrivateGUIReadWriteSaveLoad_WriteParameter());
    unopened.Terminate();
    auto view = Open("ctlMeasOutOView");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->IPrivateGUIReadWriteSaveLoad_ReadWriteSaveLoadOption(), 1);
    EXPECT_FALSE(view->IPrivateGUIReadWriteSaveLoad_WriteParameter());
    // Without a channel the read cannot start; the answer is False either way.
    EXPECT_FALSE(view->IPrivateGUIReadWriteSaveLoad_ReadParameter());
}

TEST_F(MeasOutOViewTest, CycleTimeGoesToTheCycleControl) {
    auto view = Open("ctlMeasOutOView");
    ASSERT_TRUE(view);
    EXPECT_EQ(CycleOf(*view).Interval(), ctlCycle::DefaultInterval);
    EXPECT_TRUE(CycleOf(*view).AutomateDynamicIcons());
    dynamic_cast<IPrivateGUICycle&>(*view).IPrivateGUICycle_SetCycleTime(2000);
    EXPECT_EQ(CycleOf(*view).Interval(), 2000);
}

// The AI row shows the channel as the data set holds it at the language step, and only then.
TEST_F(MeasOutOViewTest, AIRowCaptionCarriesTheChannelTextOfTheLanguageStep) {
    struct Case {
        int32_t channel;
        bool listed;
    };
    for (const Case& c : {Case{273, true}, Case{277, true}, Case{999, false}}) {
        SCOPED_TRACE(c.channel);
        auto channel = Element("FUNC/1/AI/CHANNEL");
        ASSERT_TRUE(channel);
        channel->TransientValue = platform::com::Variant::Long(c.channel);
        const std::string suffix = channel->GetStrValueFromIdxList(c.channel);
        EXPECT_EQ(suffix.empty(), !c.listed);

        auto viewPtr = std::make_shared<ctlMeasOutOView>();
        auto& view = *viewPtr;
        const std::string designCaption = view.Get<ui::Label>("lblAI1").Caption();
        ASSERT_TRUE(view.IDtmActiveXControl_Init("nav.ctlMeasOutOView$", "", Dtm));
        EXPECT_EQ(view.Get<ui::Label>("lblAI1").Caption(), designCaption + suffix);
        EXPECT_EQ(view.Get<ui::Label>("lblTOT2").Caption(), "lblTOT2");

        // A new channel reaches only the parameter site ...
        channel->TransientValue = platform::com::Variant::Long(c.channel == 273 ? 277 : 273);
        view.IPrivateGUI_ParameterChanged(channel, "");
        EXPECT_EQ(view.Get<ui::Label>("lblAI1").Caption(), designCaption + suffix);
        // ... until the next language step, which starts again from the caption without channel text.
        view.IPrivateGUI_SetLanguage(1033);
        view.IPrivateGUI_SetLanguage(1033);
        EXPECT_EQ(view.Get<ui::Label>("lblAI1").Caption(),
                  designCaption + channel->GetStrValueFromIdxList(c.channel == 273 ? 277 : 273));
        EXPECT_TRUE(view.IDtmActiveXControl_PrepareToRelease());
        view.Terminate();
    }
}

TEST_F(MeasOutOViewTest, EveryParameterControlShowsASingleValueAfterASetChange) {
    auto view = Open("ctlMeasOutOView");
    ASSERT_TRUE(view);
    std::vector<std::shared_ptr<platform::controls::ctlParameter>> parameters;
    for (const auto& control : view->Controls()) {
        if (IsParameterControl(*control)) {
            parameters.push_back(
                static_cast<ui::Extender&>(*control).ObjectAs<platform::controls::ctlParameter>());
        }
    }
    ASSERT_EQ(parameters.size(), 7u);
    for (auto& parameter : parameters) {
        EXPECT_EQ(parameter->ControlType(), platform::controls::pctSingleValue);
        parameter->ControlType(platform::controls::pctValueList);
    }
    view->IPrivateGUI_ParameterSetChanged();
    for (auto& parameter : parameters) {
        EXPECT_EQ(parameter->ControlType(), platform::controls::pctSingleValue);
    }
}

TEST_F(MeasOutOViewTest, DesignTagsNameElementsOfTheModel) {
    const auto issues = LintDesign("ctlMeasOutOView");
    EXPECT_TRUE(issues.empty()) << platform::ui::FormatIssues(issues);
}

} // namespace
} // namespace views::testing
