#include "platform/runtime/Parameters.h"

#include "platform/com/ComError.h"
#include "platform/com/PropertyBag.h"
#include "platform/runtime/DTMContext.h"
#include "tests/platform/runtime/RuntimeFakes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::runtime {
namespace {

using testing::FakeChannel;
using testing::FakeElement;
using testing::FakeModel;
using testing::FakeView;
using testing::Log;

std::vector<std::string> Names(const std::vector<ElementPtr>& elements) {
    std::vector<std::string> names;
    for (const auto& element : elements) {
        names.push_back(element->IPrivateDataElement_Name());
    }
    return names;
}

// A context with a recording model and two recording views, and elements added by name.
class ParametersFixture : public ::testing::Test {
protected:
    ParametersFixture() {
        context->Parameters().DataModel(model);
        context->GUIManager().RegisterGUI("view1", view1, true);
        context->GUIManager().RegisterGUI("view2", view2, false);
    }

    std::shared_ptr<FakeElement> AddElement(const std::string& name) {
        auto element = std::make_shared<FakeElement>(name);
        element->SharedLog = &log;
        context->Parameters().Add(element);
        return element;
    }

    Log log;
    std::shared_ptr<DTMContext> context = std::make_shared<DTMContext>();
    std::shared_ptr<FakeModel> model = std::make_shared<FakeModel>(log);
    std::shared_ptr<FakeView> view1 = std::make_shared<FakeView>(log, "view1");
    std::shared_ptr<FakeView> view2 = std::make_shared<FakeView>(log, "view2");
};

// ---- Container -------------------------------------------------------------------------------------

TEST_F(ParametersFixture, KeepsCreationOrderAndFindsByPrefixIncludingTheRecordNode) {
    // Added deliberately out of alphabetical order: the container must keep creation order.
    for (const char* name :
         {"~/Tag", "PHYS/TAG_DESC", "FUNC/1/AI/SIMULATE/", "FUNC/1/AI/SIMULATE/StatusQuality",
          "FUNC/1/AI/OUT/", "FUNC/1/AI/SIMULATE/Value", "FUNC/1/AI/SIMULATE/StatusLimit",
          "FUNC/1/AI/SIMULATE_X", "FUNC/1/AI/SIMULATE"}) {
        AddElement(name);
    }
    Parameters& parameters = context->Parameters();

    struct Case {
        std::string prefix;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"FUNC/1/AI/SIMULATE/",
         {"FUNC/1/AI/SIMULATE/", "FUNC/1/AI/SIMULATE/StatusQuality", "FUNC/1/AI/SIMULATE/Value",
          "FUNC/1/AI/SIMULATE/StatusLimit"}},
        {"FUNC/1/AI/SIMULATE",
         {"FUNC/1/AI/SIMULATE/", "FUNC/1/AI/SIMULATE/StatusQuality", "FUNC/1/AI/SIMULATE/Value",
          "FUNC/1/AI/SIMULATE/StatusLimit", "FUNC/1/AI/SIMULATE_X", "FUNC/1/AI/SIMULATE"}},
        {"FUNC/1/AI/OUT/", {"FUNC/1/AI/OUT/"}},
        {"PHYS/", {"PHYS/TAG_DESC"}},
        {"phys/", {}}, // exact, case-sensitive
        {"TRANS/", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Names(parameters.GetElements(c.prefix)), c.expected) << c.prefix;
    }
    EXPECT_EQ(parameters.GetElements("").size(), 9u);
    EXPECT_EQ(Names(parameters.Elements()).front(), "~/Tag");
    EXPECT_EQ(Names(parameters.Elements()).back(), "FUNC/1/AI/SIMULATE");
}

TEST_F(ParametersFixture, GetElementIsExactAndDuplicatesAreRefused) {
    auto tag = AddElement("PHYS/TAG_DESC");
    Parameters& parameters = context->Parameters();
    EXPECT_EQ(parameters.GetElement("PHYS/TAG_DESC"), tag);
    EXPECT_EQ(parameters.GetElement("PHYS/TAG"), nullptr);
    EXPECT_EQ(parameters.GetElement("phys/tag_desc"), nullptr);

    try {
        parameters.Add(std::make_shared<FakeElement>("PHYS/TAG_DESC"));
        FAIL() << "duplicate accepted";
    } catch (const com::ComError& error) {
        EXPECT_EQ(error.Number(), com::errDuplicateKey);
    }
    EXPECT_EQ(parameters.Count(), 1);
    EXPECT_THROW(parameters.Add(nullptr), com::ComError);
    EXPECT_EQ(parameters.Count(), 1);
}

TEST_F(ParametersFixture, AnchorsDoNotReorder) {
    AddElement("TRANS/1/FlowVarAr/LOW_FLOW_CUTOFF");
    AddElement("TRANS/1/FlowVarAr/OTHER");
    context->Parameters().Add(std::make_shared<FakeElement>("TRANS/1/FlowVarAr/ZERO_POINT_UNIT"),
                              "TRANS/1/FlowVarAr/LOW_FLOW_CUTOFF");
    EXPECT_EQ(Names(context->Parameters().Elements()),
              (std::vector<std::string>{"TRANS/1/FlowVarAr/LOW_FLOW_CUTOFF", "TRANS/1/FlowVarAr/OTHER",
                                        "TRANS/1/FlowVarAr/ZERO_POINT_UNIT"}));
}

TEST_F(ParametersFixture, ClearEmptiesElementsAndChannelsSoARebuildNumbersFromOne) {
    AddElement("A");
    auto channel = std::make_shared<FakeChannel>();
    Parameters& parameters = context->Parameters();
    parameters.Channels().Add(channel);
    parameters.Channels().Add(std::make_shared<FakeChannel>());
    EXPECT_EQ(parameters.Channels().Count(), 2);
    EXPECT_EQ(channel->IPrivateChannel_Parent(), &parameters.Channels());
    EXPECT_EQ(&parameters.Channels().DTMContext(), context.get());
    EXPECT_EQ(parameters.Channels().Item(1), channel);
    EXPECT_THROW(parameters.Channels().Item(3), com::ComError);

    parameters.IsReady(true);
    parameters.Clear();
    EXPECT_EQ(parameters.Count(), 0);
    EXPECT_EQ(parameters.GetElement("A"), nullptr);
    EXPECT_EQ(parameters.Channels().Count(), 0);
    EXPECT_EQ(channel->IPrivateChannel_Parent(), nullptr);
    EXPECT_FALSE(parameters.IsReady());
    AddElement("A"); // the key is free again
    EXPECT_EQ(parameters.Count(), 1);
}

TEST_F(ParametersFixture, BeginAndEndUpdateNest) {
    Parameters& parameters = context->Parameters();
    // Each step: +1 begin, -1 end; the expected IsUpdating afterwards.
    const std::vector<std::pair<int, bool>> steps = {{+1, true},  {+1, true},  {-1, true},
                                                     {-1, false}, {-1, false}, {+1, true}};
    EXPECT_FALSE(parameters.IsUpdating());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].first > 0 ? parameters.BeginUpdate() : parameters.EndUpdate();
        EXPECT_EQ(parameters.IsUpdating(), steps[i].second) << "step " << i;
    }
    EXPECT_TRUE(log.empty()); // EndUpdate announces nothing
}

// ---- Change announcements -------------------------------------------------------------------------

struct AnnounceCase {
    const char* title;
    std::map<std::string, std::vector<std::string>> announces;
    std::string start;
    Log expected;
};

class NotifyDataChangedTest : public ParametersFixture, public ::testing::WithParamInterface<AnnounceCase> {};

TEST_P(NotifyDataChangedTest, ReentersAtDeeperLevelsAndAlwaysEnds) {
    for (const char* name : {"A", "B", "C"}) {
        AddElement(name);
    }
    model->Announces = GetParam().announces;
    context->Parameters().NotifyDataChanged(context->Parameters().GetElement(GetParam().start));
    EXPECT_EQ(log, GetParam().expected);
    EXPECT_EQ(context->Parameters().NestingLevel(), 0);
    for (const auto& element : context->Parameters().Elements()) {
        EXPECT_EQ(element->IPrivateDataElement_NestProcessLevel(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotifyDataChangedTest,
    ::testing::Values(
        AnnounceCase{"Single", {}, "A", {"model:A@1", "view1:A", "view2:A"}},
        AnnounceCase{"Chain",
                     {{"A", {"B"}}, {"B", {"C"}}},
                     "A",
                     {"model:A@1", "model:B@2", "model:C@3", "view1:C", "view2:C", "view1:B", "view2:B",
                      "view1:A", "view2:A"}},
        // The tag mirror: each side copies into the other and announces it; the copy never bounces back
        // into the handling that is still running, but the views still hear of it.
        AnnounceCase{
            "Mirror",
            {{"A", {"B"}}, {"B", {"A"}}},
            "A",
            {"model:A@1", "model:B@2", "view1:A", "view2:A", "view1:B", "view2:B", "view1:A", "view2:A"}},
        AnnounceCase{"Self", {{"A", {"A"}}}, "A", {"model:A@1", "view1:A", "view2:A", "view1:A", "view2:A"}},
        // Two announcements in one handler both run at the same deeper level, one after the other.
        AnnounceCase{"Fan out",
                     {{"A", {"B", "C"}}, {"C", {"A"}}},
                     "A",
                     {"model:A@1", "model:B@2", "view1:B", "view2:B", "model:C@2", "view1:A", "view2:A",
                      "view1:C", "view2:C", "view1:A", "view2:A"}},
        // Once B's handling has ended, B may be handled again deeper down the same outer change.
        AnnounceCase{"Again after end",
                     {{"A", {"B", "C"}}, {"C", {"B"}}},
                     "A",
                     {"model:A@1", "model:B@2", "view1:B", "view2:B", "model:C@2", "model:B@3", "view1:B",
                      "view2:B", "view1:C", "view2:C", "view1:A", "view2:A"}}),
    [](const auto& info) {
        std::string name = info.param.title;
        std::erase(name, ' ');
        return name;
    });

TEST_F(ParametersFixture, ModelFailureRestoresLevelsStillInformsViewsAndReachesTheCaller) {
    AddElement("A");
    auto b = AddElement("B");
    model->Announces = {{"A", {"B"}}};
    model->FailOn = "B";
    try {
        context->Parameters().NotifyDataChanged(context->Parameters().GetElement("A"));
        FAIL() << "failure swallowed";
    } catch (const com::ComError& error) {
        EXPECT_EQ(error.Number(), 1234);
    }
    EXPECT_EQ(log, (Log{"model:A@1", "model:B@2", "view1:B", "view2:B", "view1:A", "view2:A"}));
    EXPECT_EQ(context->Parameters().NestingLevel(), 0);
    EXPECT_EQ(b->IPrivateDataElement_NestProcessLevel(), 0);
}

TEST_F(ParametersFixture, AThrowingViewIsReportedAndTheOthersAreStillTold) {
    AddElement("A");
    view1->ThrowOnChange = true;
    std::vector<std::string> reported;
    context->OnError(
        [&](const std::string& proc, const std::exception& e) { reported.push_back(proc + " " + e.what()); });
    context->Parameters().NotifyDataChanged(context->Parameters().GetElement("A"));
    EXPECT_EQ(log, (Log{"model:A@1", "view1:A", "view2:A"}));
    EXPECT_EQ(reported, (std::vector<std::string>{"IPrivateGUI_ParameterChanged view failed"}));
}

TEST_F(ParametersFixture, WithoutModelOnlyTheViewsHear) {
    AddElement("A");
    context->Parameters().DataModel(nullptr);
    context->Parameters().NotifyDataChanged(context->Parameters().GetElement("A"));
    context->Parameters().NotifyDataChanged(nullptr);
    EXPECT_EQ(log, (Log{"view1:A", "view2:A"}));
}

TEST_F(ParametersFixture, GuiNotificationNeverReentersTheModel) {
    AddElement("A");
    context->GUIManager().NotifyParameterChanged(context->Parameters().GetElement("A"));
    EXPECT_EQ(log, (Log{"view1:A", "view2:A"}));
}

TEST_F(ParametersFixture, DataSetChangedRunsModelFirstThenViewsAndItsAnnouncementsArriveDeeper) {
    AddElement("BMCP");
    AddElement("WholeString");
    // The slave-set pair announce each other at any level.
    model->Announces = {{"BMCP", {"WholeString"}}, {"WholeString", {"BMCP"}}};
    context->Parameters().NotifyDataSetChanged();
    EXPECT_EQ(
        log, (Log{"model:DataSetChanged",
                  // pass visits BMCP: WholeString arrives at level 2; its answer finds BMCP running
                  "model:WholeString@2", "view1:BMCP", "view2:BMCP", "view1:WholeString", "view2:WholeString",
                  // pass visits WholeString: the mirror image
                  "model:BMCP@2", "view1:WholeString", "view2:WholeString", "view1:BMCP", "view2:BMCP",
                  "view1:ParameterSetChanged", "view2:ParameterSetChanged"}));
    EXPECT_EQ(context->Parameters().NestingLevel(), 0);
}

TEST_F(ParametersFixture, DataSetOperationsRunInOrder) {
    AddElement("A");
    AddElement("B");
    context->GUIManager().LanguageId(1031);
    Parameters& parameters = context->Parameters();

    EXPECT_TRUE(parameters.InitNew());
    EXPECT_EQ(log, (Log{"InitNew:A", "InitNew:B", "model:SetLanguage 1031"}));

    log.clear();
    com::PropertyBag bag;
    std::static_pointer_cast<FakeElement>(parameters.GetElement("A"))->ReadResult = false;
    EXPECT_FALSE(parameters.Load(bag));
    EXPECT_EQ(log, (Log{"ReadFromPropBag:A", "ReadFromPropBag:B", "model:SetLanguage 1031",
                        "model:DataSetChanged", "view1:ParameterSetChanged", "view2:ParameterSetChanged"}));

    log.clear();
    EXPECT_TRUE(parameters.Save(bag));
    EXPECT_EQ(log, (Log{"WriteToPropBag:A", "WriteToPropBag:B"}));
}

TEST_F(ParametersFixture, CreateModelClearsFirstAndIsReadyAfterwards) {
    AddElement("Old");
    context->Parameters().Channels().Add(std::make_shared<FakeChannel>());
    model->OnCreate = [&](DTMContext& c) {
        EXPECT_EQ(c.Parameters().Count(), 0);
        EXPECT_EQ(c.Parameters().Channels().Count(), 0);
        c.Parameters().Add(std::make_shared<FakeElement>("New"));
    };
    context->Parameters().CreateModel();
    EXPECT_EQ(log, (Log{"model:CreateModel ready=0"}));
    EXPECT_TRUE(context->Parameters().IsReady());
    EXPECT_EQ(Names(context->Parameters().Elements()), (std::vector<std::string>{"New"}));

    context->Parameters().DataModel(nullptr);
    EXPECT_THROW(context->Parameters().CreateModel(), com::ComError);
}

// ---- GUI manager -------------------------------------------------------------------------------------

TEST_F(ParametersFixture, GuiManagerRegistrationLockAndLanguage) {
    GUIManager& gui = context->GUIManager();
    EXPECT_EQ(gui.OpenGUIs(), 2);
    EXPECT_EQ(gui.GetGUI("view2"), view2);
    EXPECT_EQ(gui.GetGUI("none"), nullptr);

    gui.IsLocked(true);
    gui.IsLocked(true); // no change, nothing told
    gui.SetLanguage(1031);
    EXPECT_EQ(log, (Log{"view1:Lock 1", "view2:Lock 1", "view1:SetLanguage 1031", "view2:SetLanguage 1031"}));
    EXPECT_EQ(gui.LanguageId(), 1031);

    view2->Valid = false;
    EXPECT_FALSE(gui.ValidateAllGUIs());
    gui.UnregisterGUI("view2");
    EXPECT_TRUE(gui.ValidateAllGUIs());

    view1.reset(); // gone without unregistering: skipped
    EXPECT_EQ(gui.OpenGUIs(), 0);
    EXPECT_TRUE(gui.CloseAllGUIs());
}

} // namespace
} // namespace platform::runtime
