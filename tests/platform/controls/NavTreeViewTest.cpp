#include "platform/controls/NavTreeView.h"

#include "platform/com/ComError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::controls {
namespace {

// A small tree in the document's shape: declaration, CR LF, nested nodes, no whitespace in between.
std::string Tree(const std::string& firstCaption = "$(func_offline)") {
    return "<?xml version=\"1.0\"?>\r\n<treeview>"
           "<node key=\"Node0\" caption=\"" +
           firstCaption +
           "\" ctl=\"\" functionId=\"1\" showFlag=\"showFirstChild\" enabledFlag=\"enabledMeChilds\">"
           "<node key=\"Node12\" caption=\"$(func_ident)\" ctl=\"RX38T906_4_02.ctlIdent\" functionId=\"16\" "
           "showFlag=\"showMe\" enabledFlag=\"enabledMe\">"
           "<node key=\"Node13\" caption=\"inner\" ctl=\"RX38T906_4_02.ctlInner\" functionId=\"90\" "
           "showFlag=\"showMe\" enabledFlag=\"enabledMeChilds\"/>"
           "</node>"
           "</node>"
           "<node key=\"Node3\" caption=\"$(func_measure)\" ctl=\"\" functionId=\"24\" "
           "showFlag=\"showFirstChild\" "
           "enabledFlag=\"enabledAll\">"
           "<node key=\"Node5\" caption=\"$(func_measured_values)\" ctl=\"RX38T906_4_02.ctlMeasProcDisplay\" "
           "functionId=\"4\" showFlag=\"showAllChilds\" enabledFlag=\"enabledMe\">"
           "<node key=\"Node7\" caption=\"deep\" ctl=\"\" functionId=\"x7\" showFlag=\"showMe\"/>"
           "</node>"
           "</node>"
           "<node key=\"Node6\" caption=\"$(func_add_functions)\" ctl=\"\" functionId=\"31\" "
           "showFlag=\"showFirstChild\"/>"
           "</treeview>\r\n";
}

class NavTreeViewTest : public ::testing::Test {
protected:
    NavTreeViewTest() {
        tree.OnChanged([this] { ++changes; });
    }
    std::string SelectedKey() const { return tree.SelectedNode() ? tree.SelectedNode()->Key() : "(none)"; }

    NavTreeView tree;
    int changes = 0;
};

TEST_F(NavTreeViewTest, AnswersTheDesignTreeBeforeAnyLoad) {
    tree.DesignXml(Tree());
    EXPECT_EQ(tree.Xml(), Tree());
    EXPECT_EQ(tree.Nodes().size(), 7U);
    EXPECT_EQ(tree.SelectedNode(), nullptr);
}

TEST_F(NavTreeViewTest, ABrokenDesignTreeIsStillAnsweredButShowsNoNodes) {
    tree.DesignXml("<treeview><node");
    EXPECT_EQ(tree.Xml(), "<treeview><node");
    EXPECT_TRUE(tree.Nodes().empty());
}

TEST_F(NavTreeViewTest, LoadXmlSelectsTheNodeAndAnswersTheTextUnchanged) {
    tree.DesignXml("");
    const std::string answer = tree.LoadXml(Tree(), "functionId", "4");
    EXPECT_EQ(answer, Tree());
    EXPECT_EQ(tree.Xml(), Tree());
    EXPECT_EQ(SelectedKey(), "Node5");
    EXPECT_EQ(tree.SelectedNode()->Parent()->Key(), "Node3");
    EXPECT_EQ(tree.SelectedNode()->Level(), 1);
}

TEST_F(NavTreeViewTest, SelectNodeOfAnUnknownValueChangesNothing) {
    tree.LoadXml(Tree(), "functionId", "1");
    const int before = changes;
    EXPECT_FALSE(tree.SelectNode("functionId", "999"));
    EXPECT_EQ(SelectedKey(), "Node0");
    EXPECT_EQ(changes, before);
    EXPECT_TRUE(tree.SelectNode("key", "Node12"));
    EXPECT_EQ(SelectedKey(), "Node12");
}

TEST_F(NavTreeViewTest, PutWithCaptionsChangedKeepsTheSelection) {
    tree.LoadXml(Tree(), "functionId", "16");
    tree.Xml(Tree("Offline"));
    EXPECT_EQ(SelectedKey(), "Node12");
    EXPECT_EQ(tree.Nodes().front()->Caption(), "Offline");
    EXPECT_EQ(tree.Xml(), Tree("Offline"));
}

TEST_F(NavTreeViewTest, PutWithoutTheSelectedNodeSelectsNothing) {
    tree.LoadXml(Tree(), "functionId", "16");
    tree.Xml("<treeview><node key=\"Other\" functionId=\"2\"/></treeview>");
    EXPECT_EQ(tree.SelectedNode(), nullptr);
}

TEST_F(NavTreeViewTest, LoadXmlWithoutMatchKeepsTheFormerSelection) {
    tree.LoadXml(Tree(), "functionId", "16");
    tree.LoadXml(Tree("Offline"), "functionId", "12345");
    EXPECT_EQ(SelectedKey(), "Node12");
}

TEST_F(NavTreeViewTest, TheEmptyTextEmptiesTheTree) {
    tree.LoadXml(Tree(), "functionId", "16");
    tree.Xml("");
    EXPECT_TRUE(tree.Nodes().empty());
    EXPECT_EQ(tree.SelectedNode(), nullptr);
    EXPECT_EQ(tree.Xml(), "");
}

TEST_F(NavTreeViewTest, ATextThatIsNoTreeRaisesAndLeavesTheTree) {
    tree.LoadXml(Tree(), "functionId", "16");
    const int before = changes;
    for (const std::string bad : {"<treeview><node></treeview>", "<other/>", "not xml"}) {
        try {
            tree.Xml(bad);
            ADD_FAILURE() << bad;
        } catch (const com::ComError& e) {
            EXPECT_EQ(e.Number(), 380) << bad;
        }
        EXPECT_THROW(tree.LoadXml(bad, "functionId", "4"), com::ComError);
    }
    EXPECT_EQ(tree.Xml(), Tree());
    EXPECT_EQ(SelectedKey(), "Node12");
    EXPECT_EQ(changes, before);
}

TEST_F(NavTreeViewTest, NodeAttributesAsWritten) {
    tree.Xml(Tree());
    const NavTreeNode* folder = tree.FindNode("key", "Node6");
    ASSERT_NE(folder, nullptr);
    EXPECT_FALSE(folder->EnabledFlag().has_value()); // absent, not an error
    EXPECT_EQ(folder->FunctionId(), 31);
    EXPECT_EQ(folder->Ctl(), "");
    EXPECT_EQ(tree.FindNode("key", "Node7")->FunctionId(), 0); // not a number
    EXPECT_EQ(tree.FindNode("key", "Node12")->Ctl(), "RX38T906_4_02.ctlIdent");
}

TEST_F(NavTreeViewTest, EnabledFlagsDecideWhatTheUserMaySelect) {
    tree.Xml(Tree());
    struct Case {
        const char* key;
        bool enabled;
    };
    const Case cases[] = {
        {"Node0", true},   // top level
        {"Node12", true},  // parent "enabledMeChilds"
        {"Node13", false}, // parent "enabledMe" disables its children
        {"Node5", true},   // parent "enabledAll"
        {"Node7", true},   // "enabledAll" further up wins over the parent's "enabledMe"
        {"Node6", true},   // no flag
    };
    for (const Case& c : cases) {
        const NavTreeNode* node = tree.FindNode("key", c.key);
        ASSERT_NE(node, nullptr) << c.key;
        EXPECT_EQ(tree.IsNodeEnabled(*node), c.enabled) << c.key;
        EXPECT_EQ(tree.UserSelectNode(*node), c.enabled) << c.key;
    }
    EXPECT_EQ(SelectedKey(), "Node6");
}

} // namespace
} // namespace platform::controls
