// The DTM state: Init (archive, version check) and the navigation captions that follow the AI channel.
#include "dtm/DTMState.h"

#include "blocks/tables/FlowmeterBlockTables.h"
#include "datamodel/FacadeServices.h"
#include "datamodel/clsDataElement.h"
#include "datamodel/clsDataModel.h"
#include "dtm/NavigationTree.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateGUI.h"
#include "tests/platform/runtime/ScriptedMessageBoxService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using platform::com::Variant;
using platform::os::OsVersionInfo;

class ViewBase : public platform::runtime::IPrivateGUI {
public:
    void IPrivateGUI_ParameterChanged(const platform::runtime::ElementPtr&, const std::string&) override {}
    void IPrivateGUI_ParameterSetChanged() override {}
    void IPrivateGUI_LockStateChanged(bool) override {}
    void IPrivateGUI_SetLanguage(int32_t) override {}
    bool IPrivateGUI_ValidateParameters() override { return true; }
    bool IPrivateGUI_CloseGUI() override { return true; }
};

// The system's navigation view as the state sees it: it gives its tree and takes a new one.
class FakeNavigationView : public platform::com::Object,
                           public ViewBase,
                           public dtm::INavigationTreeStructure {
public:
    explicit FakeNavigationView(std::string tree = dtm::DefaultTreeStructure()) : Tree(std::move(tree)) {}
    std::string TreeStructure() const override {
        ++Reads;
        return Tree;
    }
    void TreeStructure(const std::string& xml) override {
        if (Throws) {
            throw platform::com::ComError(5);
        }
        Puts.push_back(xml);
    }
    std::string Tree;
    mutable int Reads = 0;
    bool Throws = false;
    std::vector<std::string> Puts;
};

class OtherView : public ViewBase {};

// The default tree with the four AI captions replaced.
std::string DefaultTreeWithAICaption(std::string_view caption) {
    std::string text = dtm::DefaultTreeStructure();
    for (const char* key : {"key=\"Node7\"", "key=\"Node38\"", "key=\"Node41\"", "key=\"Node44\""}) {
        const std::size_t node = text.find(key);
        const std::size_t start = text.find("caption=\"", node) + 9;
        const std::size_t end = text.find('"', start);
        text.replace(start, end - start, caption);
    }
    return text;
}

class DTMStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        m_Folder = std::filesystem::temp_directory_path() /
                   ("f3_state_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(m_Folder / "Resources");
        context->InstallFolder(m_Folder.string());
        context->MessageBoxService(boxes);
        context->DTMState(state);
        state->SetClassRegistry(&classes);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
    void BuildModel() {
        model->BlockTables(blocks::tables::FlowmeterTables());
        context->Parameters().DataModel(model);
        context->Parameters().CreateModel();
        context->Parameters().InitNew();
    }
    std::shared_ptr<datamodel::clsDataElement> Channel() {
        return std::dynamic_pointer_cast<datamodel::clsDataElement>(
            context->Parameters().GetElement("FUNC/1/AI/CHANNEL"));
    }

    std::filesystem::path m_Folder;
    std::shared_ptr<platform::runtime::DTMContext> context =
        std::make_shared<platform::runtime::DTMContext>();
    std::shared_ptr<datamodel::clsDataModel> model = std::make_shared<datamodel::clsDataModel>();
    std::shared_ptr<platform::runtime::testing::ScriptedMessageBoxService> boxes =
        std::make_shared<platform::runtime::testing::ScriptedMessageBoxService>();
    std::shared_ptr<dtm::DTMState> state = std::make_shared<dtm::DTMState>();
    platform::com::ClassRegistry classes;
};

TEST_F(DTMStateTest, InitRegistersTheArchiveAndReadsTheVersion) {
    struct Case {
        const char* name;
        std::optional<OsVersionInfo> version;
        bool is9x;
    };
    OsVersionInfo win98;
    win98.platformId = 1;
    win98.majorVersion = 4;
    win98.minorVersion = 10;
    OsVersionInfo xp;
    xp.platformId = 2;
    xp.majorVersion = 5;
    xp.minorVersion = 1;
    const Case cases[] = {{"98", win98, true}, {"XP", xp, false}, {"failed query", std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_shared<dtm::DTMState>();
        fresh->SetVersionSource([v = c.version] { return v; });
        fresh->Init(*context);
        EXPECT_EQ(fresh->Is95_98_Or_Me, c.is9x);
        ASSERT_TRUE(fresh->Archive);
        EXPECT_EQ(context->Archive(), fresh->Archive);
        EXPECT_EQ(context->ArchiveTypeName(), "ArchiveObject");
    }
    // The running system is never one of Windows 95, 98 or Me.
    state->Init(*context);
    EXPECT_FALSE(state->Is95_98_Or_Me);
    EXPECT_FALSE(state->IsMethodRunning);
    EXPECT_EQ(state->MonitorInvokeID, "");
}

TEST_F(DTMStateTest, AICaptionsFollowTheChannel) {
    BuildModel();
    struct Case {
        Variant channel;
        std::string_view caption;
    };
    const Case cases[] = {{Variant::Long(273), dtm::AICaptionVolumeFlow},
                          {Variant::Long(277), dtm::AICaptionMassFlow},
                          {Variant::String("273"), dtm::AICaptionVolumeFlow},
                          {Variant::Null(), dtm::AICaptionMassFlow},
                          {Variant::Long(0), dtm::AICaptionMassFlow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel.TypeName() + " " + std::string(c.caption));
        Channel()->TransientValue = c.channel;
        state->UpdateNavigationStructure(*context);
        EXPECT_EQ(state->m_TreeStructure, DefaultTreeWithAICaption(c.caption));
    }
    EXPECT_TRUE(boxes->Boxes.empty());
}

TEST_F(DTMStateTest, ChannelChangeOfTheAIBlockUpdatesTheTree) {
    BuildModel();
    auto channel = Channel();
    channel->TransientValue = Variant::Long(273);
    context->Parameters().NotifyDataChanged(channel);
    EXPECT_EQ(state->m_TreeStructure, DefaultTreeWithAICaption(dtm::AICaptionVolumeFlow));
    channel->TransientValue = Variant::Long(277);
    datamodel::UpdateNavigationStructure(*context);
    EXPECT_EQ(state->m_TreeStructure, DefaultTreeWithAICaption(dtm::AICaptionMassFlow));
}

TEST_F(DTMStateTest, WithoutTheChannelElementTheCaptionsAreEmpty) {
    state->UpdateNavigationStructure(*context);
    EXPECT_EQ(state->m_TreeStructure, DefaultTreeWithAICaption(""));
}

TEST_F(DTMStateTest, FirstUpdateStartsFromTheNavigationViewsTreeLaterOnesFromTheStoredText) {
    BuildModel();
    auto designView = std::make_shared<FakeNavigationView>(
        "<?xml version=\"1.0\"?>\r\n<treeview><node key=\"A\" caption=\"x\" ctl=\"\" functionId=\"62\" "
        "showFlag=\"showMe\"/></treeview>\r\n");
    classes.Register("ctlNavigation", [designView] { return designView; });
    Channel()->TransientValue = Variant::Long(273);
    state->UpdateNavigationStructure(*context);
    const std::string expected = "<?xml version=\"1.0\"?>\r\n<treeview><node key=\"A\" "
                                 "caption=\"$(func_AI)$(key_volumeflow)\" ctl=\"\" functionId=\"62\" "
                                 "showFlag=\"showMe\"/></treeview>\r\n";
    EXPECT_EQ(state->m_TreeStructure, expected);
    designView->Tree = dtm::DefaultTreeStructure();
    state->UpdateNavigationStructure(*context);
    EXPECT_EQ(designView->Reads, 1);
    EXPECT_EQ(state->m_TreeStructure, expected);
}

TEST_F(DTMStateTest, OpenNavigationViewsGetTheTreeOthersAreLeftAlone) {
    BuildModel();
    auto first = std::make_shared<FakeNavigationView>();
    auto failing = std::make_shared<FakeNavigationView>();
    failing->Throws = true;
    auto second = std::make_shared<FakeNavigationView>();
    auto blockView = std::make_shared<OtherView>();
    context->GUIManager().RegisterGUI("nav-1", first, true);
    context->GUIManager().RegisterGUI("failing", failing, true);
    context->GUIManager().RegisterGUI("block-view", blockView, true);
    context->GUIManager().RegisterGUI("nav-2", second, true);
    Channel()->TransientValue = Variant::Long(277);
    state->UpdateNavigationStructure(*context);
    EXPECT_EQ(first->Puts, std::vector<std::string>{state->m_TreeStructure});
    EXPECT_EQ(second->Puts, std::vector<std::string>{state->m_TreeStructure});
    EXPECT_EQ(first->Reads + second->Reads, 0);
}

TEST_F(DTMStateTest, TreeThatDoesNotParseIsReportedAndNeverStored) {
    auto view = std::make_shared<FakeNavigationView>();
    context->GUIManager().RegisterGUI("nav", view, true);
    struct Case {
        const char* name;
        std::string stored;     // the stored tree before the call
        std::string designTree; // what the navigation view carries
    };
    const Case cases[] = {
        {"stored tree", "<?xml version=\"1.0\"?>\r\n<treeview><node></treeview>",
         dtm::DefaultTreeStructure()},
        {"the navigation view's tree on the first call", "", "<treeview><node key=\"A\">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->Boxes.clear();
        state->m_TreeStructure = c.stored;
        auto designView = std::make_shared<FakeNavigationView>(c.designTree);
        classes.Register("ctlNavigation", [designView] { return designView; });
        state->UpdateNavigationStructure(*context);
        EXPECT_EQ(state->m_TreeStructure, c.stored);
        ASSERT_EQ(boxes->Boxes.size(), 1u);
        EXPECT_EQ(
            boxes->Boxes[0].prompt.rfind("Your XML Document failed to load due the following error.\r\n", 0),
            0u);
        EXPECT_NE(boxes->Boxes[0].prompt.find("Line #: "), std::string::npos);
        EXPECT_EQ(boxes->Boxes[0].buttons, 0);
        EXPECT_EQ(boxes->Boxes[0].title, "");
        EXPECT_TRUE(view->Puts.empty());
    }
}

TEST_F(DTMStateTest, TreeWithoutTreeviewRootChangesNothing) {
    auto view = std::make_shared<FakeNavigationView>();
    context->GUIManager().RegisterGUI("nav", view, true);
    state->m_TreeStructure = "<tree><node functionId=\"50\"/></tree>";
    state->UpdateNavigationStructure(*context);
    EXPECT_EQ(state->m_TreeStructure, "<tree><node functionId=\"50\"/></tree>");
    EXPECT_TRUE(view->Puts.empty());
    EXPECT_TRUE(boxes->Boxes.empty());
}

} // namespace
