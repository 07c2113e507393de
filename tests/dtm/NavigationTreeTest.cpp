#include "dtm/NavigationTree.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using dtm::DefaultTreeStructure;
using platform::xml::XmlDocument;

XmlDocument LoadDefault() {
    XmlDocument document;
    EXPECT_TRUE(document.LoadXml(DefaultTreeStructure()));
    return document;
}

TEST(NavigationTree, DefaultTreeHasTheDeclaredShapeAndRoundTripsUnchanged) {
    const std::string& text = DefaultTreeStructure();
    EXPECT_EQ(
        text.rfind("<?xml version=\"1.0\"?>\r\n<treeview><node key=\"Node0\" caption=\"$(func_offline)\" "
                   "ctl=\"\" functionId=\"1\" showFlag=\"showFirstChild\" enabledFlag=\"enabledMeChilds\">"
                   "<node key=\"Node12\" caption=\"$(func_ident)\" ctl=\"RX38T906_4_02.ctlIdent\" ",
                   0),
        0u);
    EXPECT_EQ(text.substr(text.size() - 13), "</treeview>\r\n");
    EXPECT_EQ(text.find("> <"), std::string::npos);
    // The state writes the tree back after changing captions; unchanged captions must give the same text.
    EXPECT_EQ(LoadDefault().Xml(), text);
}

TEST(NavigationTree, DefaultTreeNodesFollowTheTableWithUniqueKeysAndIds) {
    XmlDocument document = LoadDefault();
    const auto root = dtm::TreeRoot(document);
    ASSERT_TRUE(root);
    const auto nodes = dtm::ReadTreeNodes(root);
    const auto rows = dtm::DefaultTreeRows();
    ASSERT_EQ(nodes.size(), 46u);
    ASSERT_EQ(rows.size(), 46u);
    std::set<std::string> keys, ids;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(nodes[i].key);
        EXPECT_EQ(nodes[i].level, rows[i].level);
        EXPECT_EQ(nodes[i].key, rows[i].key);
        EXPECT_EQ(nodes[i].caption, rows[i].caption);
        EXPECT_EQ(nodes[i].ctl, dtm::TreeViewProgId(rows[i].viewClass));
        EXPECT_EQ(nodes[i].functionId, std::to_string(rows[i].functionId));
        EXPECT_TRUE(keys.insert(nodes[i].key).second);
        EXPECT_TRUE(ids.insert(nodes[i].functionId).second);
    }
}

TEST(NavigationTree, FolderHasEmptyCtlAndNode6LacksEnabledFlag) {
    XmlDocument document = LoadDefault();
    const auto root = dtm::TreeRoot(document);
    const auto node6 = dtm::FindElementByAttribute(root.ChildNodes(), "key", "Node6");
    ASSERT_TRUE(node6);
    EXPECT_EQ(node6.GetAttribute("ctl"), std::string());
    EXPECT_EQ(node6.GetAttribute("enabledFlag"), std::nullopt);
    for (const auto& node : dtm::ReadTreeNodes(root)) {
        if (node.key != "Node6") {
            EXPECT_EQ(node.enabledFlag, std::string("enabledMeChilds")) << node.key;
        }
    }
    const auto node31 = dtm::FindElementByAttribute(root.ChildNodes(), "functionId", "10");
    EXPECT_EQ(node31.ParentNode(), node6);
}

TEST(NavigationTree, NestingAndCaptionsOfTheAlarmAndAINodes) {
    XmlDocument document = LoadDefault();
    const auto children = dtm::TreeRoot(document).ChildNodes();
    struct Case {
        const char* functionId;
        const char* caption;
        const char* parentFunctionId;
    };
    const Case cases[] = {
        {"50", "$(func_AI)", "20"},
        {"62", "$(func_AI)", "3"},
        {"65", "$(func_AI)", "6"},
        {"68", "$(func_AI)", "8"},
        {"69", "$(func_func_alarmsum)", "68"},
        {"72", "$(func_func_alarmsum)", "71"},
        {"75", "$(func_func_alarmsum)", "74"},
        {"70", "$(func_func_alarmlimits)", "68"},
        {"73", "$(func_func_alarmlimits)", "71"},
        {"76", "$(func_func_alarmlimits)", "74"},
        {"18", "$(func_input_ctrl_par)", "17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.functionId);
        const auto node = dtm::FindElementByAttribute(children, "functionId", c.functionId);
        ASSERT_TRUE(node);
        EXPECT_EQ(node.GetAttribute("caption"), std::string(c.caption));
        EXPECT_EQ(node.ParentNode().GetAttribute("functionId"), std::string(c.parentFunctionId));
    }
}

TEST(NavigationTree, FindElementByAttributeIsDepthFirstPreOrderAndExact) {
    XmlDocument document;
    ASSERT_TRUE(document.LoadXml("<treeview><node id=\"a\"><!--c--><node id=\"x\" n=\"1\"/></node>"
                                 "<node id=\"x\" n=\"2\"/><node/></treeview>"));
    const auto children = document.DocumentElement().ChildNodes();
    EXPECT_EQ(dtm::FindElementByAttribute(children, "id", "x").GetAttribute("n"), std::string("1"));
    EXPECT_FALSE(dtm::FindElementByAttribute(children, "id", "X"));
    EXPECT_FALSE(dtm::FindElementByAttribute({}, "id", "x"));
    EXPECT_FALSE(dtm::FindElementByAttribute(children, "id", ""));
}

TEST(NavigationTree, CaptionReferencesListTheKeysInOrder) {
    EXPECT_EQ(dtm::CaptionReferences(dtm::AICaptionMassFlow),
              (std::vector<std::string>{"func_AI", "key_massflow"}));
    EXPECT_EQ(dtm::CaptionReferences("plain"), std::vector<std::string>{});
    EXPECT_EQ(dtm::CaptionReferences("a $(k1) b $(k2"), std::vector<std::string>{"k1"});
}

TEST(NavigationTree, ParseReportNamesReasonLineAndPosition) {
    EXPECT_EQ(dtm::GetXMLParseErrorText(nullptr), "");
    XmlDocument document;
    ASSERT_FALSE(document.LoadXml("<?xml version=\"1.0\"?>\r\n<treeview><node></treeview>"));
    const std::string report = dtm::GetXMLParseErrorText(&document);
    const auto& error = document.ParseError();
    EXPECT_EQ(report, "Your XML Document failed to load due the following error.\r\nError #: " +
                          std::to_string(error.errorCode) + ": " + error.reason +
                          "Line #: 2\r\nLine Position: " + std::to_string(error.linepos) +
                          "\r\nPosition In File: " + std::to_string(error.filepos) +
                          "\r\nSource Text: <treeview><node></treeview>\r\n" + "Document URL: ");
}

TEST(NavigationTree, TreeRootRefusesAnotherDocumentElement) {
    XmlDocument document;
    ASSERT_TRUE(document.LoadXml("<tree><node/></tree>"));
    EXPECT_FALSE(dtm::TreeRoot(document));
    EXPECT_FALSE(dtm::TreeRoot(XmlDocument()));
}

} // namespace
