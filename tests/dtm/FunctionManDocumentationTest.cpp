// The documentation walk over the navigation tree: which elements each function documents, and that no
// mark survives a request, also a failing one.
#include "dtm/clsFunctionMan.h"

#include "blocks/tables/FlowmeterBlockTables.h"
#include "datamodel/clsDataElement.h"
#include "datamodel/clsDataModel.h"
#include "dtm/DTMState.h"
#include "dtm/NavigationTree.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/controls/ctlParameter.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/FunctionCallHelper.h"
#include "platform/ui/UserControl.h"
#include "platform/xml/XmlDocument.h"
#include "tests/platform/runtime/ScriptedMessageBoxService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using platform::com::Variant;

constexpr int32_t HighModeBits = static_cast<int32_t>(0xFFFF0000u);

// A view as the documentation walk sees it: created by ProgID, answering its parameter controls.
class FakeView : public platform::com::Object, public dtm::IPrivateNavigation {
public:
    FakeView(std::vector<std::string> tags, bool throws) : m_Tags(std::move(tags)), m_Throws(throws) {}

    platform::com::Collection<std::shared_ptr<platform::com::Object>>
    IPrivateNavigation_GetParameters(const std::string& ctlName) override {
        EXPECT_EQ(ctlName, "");
        if (m_Throws) {
            throw platform::com::ComError(5);
        }
        platform::com::Collection<std::shared_ptr<platform::com::Object>> controls;
        bool asExtender = true;
        for (const std::string& tag : m_Tags) {
            auto control = std::make_shared<platform::controls::ctlParameter>();
            control->parameterTag(tag);
            // The walk takes the controls both as the view's extenders and bare.
            if (asExtender) {
                controls.Add(std::make_shared<platform::ui::Extender>("ctlParameter", control));
            } else {
                controls.Add(control);
            }
            asExtender = !asExtender;
        }
        controls.Add(std::make_shared<platform::com::Object>()); // not a parameter control: skipped
        return controls;
    }

private:
    std::vector<std::string> m_Tags;
    bool m_Throws;
};

struct ViewSpec {
    std::vector<std::string> tags;
    bool throws = false;
};

class FunctionManDocumentationTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        m_Folder = std::filesystem::temp_directory_path() /
                   ("f3_documentation_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(m_Folder / "Resources");
        std::filesystem::copy(std::filesystem::path(DTM_SOURCE_DIR) / "resources/XMLData",
                              m_Folder / "XMLData");
        context->InstallFolder(m_Folder.string());
        context->XmlHelper().DataPath((m_Folder / "XMLData").string());
        context->MessageBoxService(boxes);
        model->BlockTables(blocks::tables::FlowmeterTables());
        context->Parameters().DataModel(model);
        context->Parameters().CreateModel();
        context->Parameters().InitNew();
        // The builder names each documented element by its label; the path makes the result readable.
        for (const auto& element : context->Parameters().Elements()) {
            auto own = std::dynamic_pointer_cast<datamodel::clsDataElement>(element);
            own->Label = own->Name;
        }
        context->DTMState(state);
        state->SetClassRegistry(&classes);
        state->UpdateNavigationStructure(*context);
        functions->SetClassRegistry(&classes);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    void RegisterViews(const std::map<std::string, ViewSpec>& views) {
        for (const auto& entry : views) {
            // Copied: clang 14 cannot capture structured bindings.
            const std::string viewClass = entry.first;
            const ViewSpec spec = entry.second;
            classes.Register(viewClass, [this, viewClass, spec] {
                Created.push_back(viewClass);
                return std::make_shared<FakeView>(spec.tags, spec.throws);
            });
        }
    }
    std::string Documentation(int32_t functionId, Variant argument = {}) {
        platform::runtime::FunctionCallHelper call;
        call.FunctionId(functionId);
        call.Argument(argument);
        return functions->IPrivateFunctions_GetDocumentation(*context, call);
    }
    // The names of the documented elements.
    static std::set<std::string> Documented(const std::string& document) {
        platform::xml::XmlDocument parsed;
        EXPECT_TRUE(parsed.LoadXml(document)) << document;
        std::set<std::string> names;
        for (const auto& node : parsed.SelectNodes("//*[local-name()='DtmVariable']")) {
            names.insert(node.GetAttribute("fdt:name").value_or("?"));
        }
        return names;
    }
    std::vector<std::string> MarkedElements() {
        std::vector<std::string> marked;
        for (const auto& element : context->Parameters().Elements()) {
            if ((element->IPrivateDataElement_ElementMode() & HighModeBits) != 0) {
                marked.push_back(element->IPrivateDataElement_Name());
            }
        }
        return marked;
    }

    std::filesystem::path m_Folder;
    std::shared_ptr<platform::runtime::DTMContext> context =
        std::make_shared<platform::runtime::DTMContext>();
    std::shared_ptr<datamodel::clsDataModel> model = std::make_shared<datamodel::clsDataModel>();
    std::shared_ptr<platform::runtime::testing::ScriptedMessageBoxService> boxes =
        std::make_shared<platform::runtime::testing::ScriptedMessageBoxService>();
    std::shared_ptr<dtm::DTMState> state = std::make_shared<dtm::DTMState>();
    std::shared_ptr<dtm::clsFunctionMan> functions = std::make_shared<dtm::clsFunctionMan>();
    platform::com::ClassRegistry classes;
    std::vector<std::string> Created;
};

TEST_F(FunctionManDocumentationTest, WalkMarksTheParametersOfTheFunctionsBranch) {
    struct Case {
        const char* name;
        int32_t functionId;
        Variant argument;
        std::map<std::string, ViewSpec> views;
        std::vector<std::string> created;
        std::set<std::string> documented;
    };
    const std::vector<Case> cases = {
        {"alarm branch: block number and kind fill %d and %ch, %blk the block path",
         8,
         {},
         {{"ctlAlarmSum", {{"FUNC/%d/%ch/ALARM_SUM/Current", "%blk/ST_REV", "NO/SUCH/PATH"}}}},
         {"ctlAlarmSum", "ctlAlarmSum", "ctlAlarmSum"},
         {"FUNC/1/AI/ALARM_SUM/Current", "FUNC/1/AI/ST_REV", "FUNC/2/TOT/ALARM_SUM/Current",
          "FUNC/2/TOT/ST_REV", "FUNC/3/TOT/ALARM_SUM/Current", "FUNC/3/TOT/ST_REV"}},
        {"offline branch: a page without block type drops %blk",
         1,
         {},
         {{"ctlInOutput", {{"%blk/ST_REV"}}}, {"ctlFuncAIValProc", {{"PHYS/TAG_DESC%blk"}}}},
         {"ctlInOutput", "ctlFuncAIValProc", "ctlInOutput", "ctlInOutput"},
         {"FUNC/1/AI/ST_REV", "FUNC/2/TOT/ST_REV", "FUNC/3/TOT/ST_REV", "PHYS/TAG_DESC"}},
        {"a numeric argument sets the mask whatever the function",
         7,
         Variant::String("3"),
         {{"ctlArchive", {{"PHYS/TAG_DESC"}}}},
         {"ctlArchive"},
         {"PHYS/TAG_DESC"}},
        {"a function without a mask documents nothing, though its views are walked",
         10,
         {},
         {{"ctlAddress", {{"PHYS/TAG_DESC"}}}},
         {"ctlAddress"},
         {}},
        {"a function id without a node walks nothing", 12, {}, {{"ctlAddress", {{"PHYS/TAG_DESC"}}}}, {}, {}},
        {"views that cannot be created are skipped", 9, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& progId : classes.ProgIds()) {
            classes.Unregister(progId);
        }
        RegisterViews(c.views);
        Created.clear();
        EXPECT_EQ(Documented(Documentation(c.functionId, c.argument)), c.documented);
        EXPECT_EQ(Created, c.created);
        EXPECT_EQ(MarkedElements(), std::vector<std::string>{});
    }
}

TEST_F(FunctionManDocumentationTest, FailingWalkClearsItsMarksForTheNextRequest) {
    RegisterViews({{"ctlMeasOutOView", {{"PHYS/TAG_DESC"}}}, {"ctlMeasOutAI", {{}, true}}});
    EXPECT_THROW(Documentation(6), platform::com::ComError);
    EXPECT_EQ(MarkedElements(), std::vector<std::string>{});
    // Function 6's mask is also the mask of an argument of 7: a left-over mark would show up here.
    EXPECT_EQ(Documented(Documentation(10, Variant::String("7"))), std::set<std::string>{});
}

TEST_F(FunctionManDocumentationTest, UnreadableTreeIsReportedAndDocumentedWithoutMarks) {
    RegisterViews({{"ctlAlarmSum", {{"PHYS/TAG_DESC"}}}});
    state->m_TreeStructure = "<treeview><node>";
    EXPECT_EQ(Documented(Documentation(8)), std::set<std::string>{});
    ASSERT_EQ(boxes->Boxes.size(), 1u);
    EXPECT_EQ(
        boxes->Boxes[0].prompt.rfind("Your XML Document failed to load due the following error.\r\n", 0), 0u);
    EXPECT_EQ(boxes->Boxes[0].buttons, 0);
    EXPECT_EQ(boxes->Boxes[0].title, "");
    EXPECT_TRUE(Created.empty());
}

TEST_F(FunctionManDocumentationTest, DocumentationOfTheSameFunctionIsRepeatable) {
    RegisterViews({{"ctlAlarmSum", {{"FUNC/%d/%ch/ALARM_SUM/Current"}}}});
    const std::string first = Documentation(8);
    EXPECT_EQ(Documentation(8), first);
}

} // namespace
