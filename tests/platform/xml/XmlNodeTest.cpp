#include "platform/xml/XmlNode.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/xml/XmlDocument.h"

namespace platform::xml {
namespace {

class XmlNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            m_Doc.LoadXml("<?xml version=\"1.0\"?>\n"
                          "<!-- head -->\n"
                          "<treeview a=\"1\" empty=\"\">\n"
                          "  <node functionId=\"50\">one<![CDATA[<two>]]><!-- no --><?pi no?></node>\n"
                          "  <node functionId=\"62\"><leaf>three</leaf></node>\n"
                          "</treeview>"));
        m_Root = m_Doc.DocumentElement();
        ASSERT_FALSE(m_Root.IsNull());
    }

    XmlDocument m_Doc;
    XmlNode m_Root;
};

TEST_F(XmlNodeTest, NodeTypesAndNamesFollowMsxml) {
    struct Row {
        XmlNode node;
        XmlNodeType type;
        int32_t number;
        const char* name;
    };
    XmlNode first = m_Root.FirstChild();
    XmlNodeList top = m_Doc.ChildNodes();
    ASSERT_EQ(top.size(), 3u);
    XmlNodeList parts = first.ChildNodes();
    ASSERT_EQ(parts.size(), 4u);
    const Row rows[] = {
        {m_Doc.AsNode(), XmlNodeType::Document, 9, "#document"},
        {top[0], XmlNodeType::ProcessingInstruction, 7, "xml"},
        {top[1], XmlNodeType::Comment, 8, "#comment"},
        {m_Root, XmlNodeType::Element, 1, "treeview"},
        {m_Root.Attributes()[0], XmlNodeType::Attribute, 2, "a"},
        {parts[0], XmlNodeType::Text, 3, "#text"},
        {parts[1], XmlNodeType::CData, 4, "#cdata-section"},
        {parts[2], XmlNodeType::Comment, 8, "#comment"},
        {parts[3], XmlNodeType::ProcessingInstruction, 7, "pi"},
        {XmlNode(), XmlNodeType::Null, 0, ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.node.NodeType(), row.type) << row.name;
        EXPECT_EQ(static_cast<int32_t>(row.node.NodeType()), row.number) << row.name;
        EXPECT_EQ(row.node.NodeName(), row.name);
    }
    EXPECT_EQ(top[0].Text(), "version=\"1.0\"");
}

TEST_F(XmlNodeTest, TextConcatenatesTextAndCDataOfDescendants) {
    EXPECT_EQ(m_Root.Text(), "one<two>three");
    EXPECT_EQ(m_Root.FirstChild().Text(), "one<two>");
    EXPECT_EQ(m_Root.FirstChild().ChildNodes()[2].Text(), " no ");
    EXPECT_EQ(m_Doc.AsNode().Text(), "one<two>three");
}

TEST_F(XmlNodeTest, AttributeMissingIsNotEmpty) {
    struct Row {
        const char* name;
        std::optional<std::string> expected;
    };
    const Row rows[] = {{"a", "1"}, {"empty", ""}, {"missing", std::nullopt}, {"", std::nullopt}};
    for (const Row& row : rows) {
        EXPECT_EQ(m_Root.GetAttribute(row.name), row.expected) << row.name;
    }
    EXPECT_EQ(m_Root.FirstChild().FirstChild().GetAttribute("a"), std::nullopt); // a text node
    EXPECT_EQ(XmlNode().GetAttribute("a"), std::nullopt);
}

TEST_F(XmlNodeTest, SetAndRemoveAttribute) {
    EXPECT_TRUE(m_Root.SetAttribute("a", "2"));
    EXPECT_TRUE(m_Root.SetAttribute("fdt:name", "x & \"y\""));
    EXPECT_FALSE(m_Root.SetAttribute("bad name", "v"));
    EXPECT_FALSE(m_Root.SetAttribute("1x", "v"));
    EXPECT_FALSE(m_Root.FirstChild().FirstChild().SetAttribute("a", "v"));
    EXPECT_EQ(m_Root.GetAttribute("a"), "2");
    EXPECT_EQ(m_Root.GetAttribute("fdt:name"), "x & \"y\"");

    XmlNode attribute = m_Root.Attributes()[0];
    EXPECT_TRUE(m_Root.RemoveAttribute("a"));
    EXPECT_FALSE(m_Root.RemoveAttribute("a"));
    EXPECT_EQ(m_Root.GetAttribute("a"), std::nullopt);
    // The handle of a removed attribute turns null instead of dangling.
    EXPECT_TRUE(attribute.IsNull());
    EXPECT_EQ(attribute.Text(), "");
    std::vector<std::string> names;
    for (const XmlNode& a : m_Root.Attributes()) {
        names.push_back(a.NodeName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"empty", "fdt:name"}));
}

TEST_F(XmlNodeTest, NavigationSkipsNothingAndEndsWithNull) {
    XmlNode first = m_Root.FirstChild();
    XmlNode second = first.NextSibling();
    EXPECT_EQ(second.GetAttribute("functionId"), "62");
    EXPECT_TRUE(second.NextSibling().IsNull());
    EXPECT_EQ(second.PreviousSibling(), first);
    EXPECT_EQ(m_Root.LastChild(), second);
    EXPECT_EQ(first.ParentNode(), m_Root);
    EXPECT_EQ(m_Root.ParentNode(), m_Doc.AsNode());
    EXPECT_TRUE(m_Doc.AsNode().ParentNode().IsNull());
    EXPECT_TRUE(m_Root.Attributes()[0].ParentNode().IsNull());
    EXPECT_FALSE(static_cast<bool>(XmlNode()));
    EXPECT_TRUE(static_cast<bool>(m_Root));
}

TEST_F(XmlNodeTest, SetTextReplacesChildrenAndKeepsRemovedHandlesAlive) {
    XmlNode leaf = m_Root.SelectSingleNode("node[2]/leaf");
    XmlNode second = leaf.ParentNode();
    ASSERT_TRUE(second.SetText("a<b"));
    EXPECT_EQ(second.Xml(), "<node functionId=\"62\">a&lt;b</node>");
    EXPECT_EQ(leaf.Text(), "three");
    EXPECT_TRUE(leaf.ParentNode().IsNull());
    ASSERT_TRUE(second.SetText(""));
    EXPECT_TRUE(second.ChildNodes().empty());
    EXPECT_TRUE(m_Root.Attributes()[0].SetText("v"));
    EXPECT_EQ(m_Root.GetAttribute("a"), "v");
    EXPECT_FALSE(m_Doc.AsNode().SetText("x"));
}

TEST_F(XmlNodeTest, AppendMovesWithinTheDocumentAndRefusesCycles) {
    XmlNode first = m_Root.FirstChild();
    XmlNode second = first.NextSibling();
    EXPECT_EQ(m_Root.AppendChild(first), first);
    EXPECT_EQ(m_Root.LastChild(), first);
    EXPECT_EQ(m_Root.FirstChild(), second);

    XmlNode leaf = second.FirstChild();
    EXPECT_TRUE(leaf.AppendChild(second).IsNull()); // an ancestor into its descendant
    EXPECT_TRUE(leaf.AppendChild(leaf).IsNull());
    EXPECT_TRUE(m_Root.AppendChild(m_Root.Attributes()[0]).IsNull());
    EXPECT_TRUE(m_Root.AppendChild(m_Doc.AsNode()).IsNull());
    EXPECT_TRUE(m_Doc.AppendChild(leaf.FirstChild()).IsNull()); // text at the top level
    EXPECT_EQ(leaf.FirstChild().Text(), "three");
    EXPECT_TRUE(leaf.FirstChild().AppendElement("x").IsNull()); // below a text node

    XmlNode added = leaf.AppendElement("fdt:child");
    EXPECT_EQ(added.ParentNode(), leaf);
    EXPECT_TRUE(leaf.AppendElement("a b").IsNull());
    EXPECT_EQ(m_Root.Xml(),
              "<treeview a=\"1\" empty=\"\"><node functionId=\"62\"><leaf>three<fdt:child/></leaf></node>"
              "<node functionId=\"50\">one<![CDATA[<two>]]><!-- no --><?pi no?></node></treeview>");
}

TEST_F(XmlNodeTest, AppendFromAnotherDocumentCopies) {
    XmlDocument other;
    ASSERT_TRUE(other.LoadXml("<x><y k=\"v\">t</y></x>"));
    XmlNode y = other.SelectSingleNode("/x/y");
    XmlNode copy = m_Root.AppendChild(y);
    ASSERT_FALSE(copy.IsNull());
    EXPECT_FALSE(copy == y);
    EXPECT_EQ(copy.ParentNode(), m_Root);
    EXPECT_EQ(copy.Xml(), "<y k=\"v\">t</y>");
    EXPECT_EQ(y.ParentNode().NodeName(), "x");
    EXPECT_EQ(other.Xml(), "<x><y k=\"v\">t</y></x>\r\n");
}

TEST_F(XmlNodeTest, RemoveChildDetachesAndTheNodeCanReturn) {
    XmlNode first = m_Root.FirstChild();
    XmlNode removed = m_Root.RemoveChild(first);
    ASSERT_EQ(removed, first);
    EXPECT_TRUE(removed.ParentNode().IsNull());
    EXPECT_TRUE(removed.NextSibling().IsNull());
    EXPECT_EQ(removed.Text(), "one<two>");
    EXPECT_EQ(m_Root.ChildNodes().size(), 1u);
    EXPECT_TRUE(m_Root.RemoveChild(removed).IsNull()); // no longer its child
    EXPECT_TRUE(m_Root.RemoveChild(m_Root.Attributes()[0]).IsNull());
    EXPECT_EQ(m_Root.AppendChild(removed), first);
    EXPECT_EQ(m_Root.LastChild(), first);
}

TEST_F(XmlNodeTest, CloneIsDetachedDeepOrShallow) {
    XmlNode first = m_Root.FirstChild();
    XmlNode deep = first.CloneNode(true);
    XmlNode shallow = first.CloneNode(false);
    EXPECT_TRUE(deep.ParentNode().IsNull());
    EXPECT_EQ(deep.Xml(), first.Xml());
    EXPECT_EQ(shallow.Xml(), "<node functionId=\"50\"/>");
    EXPECT_TRUE(deep.SetAttribute("functionId", "51"));
    EXPECT_EQ(first.GetAttribute("functionId"), "50");
    EXPECT_EQ(m_Root.ChildNodes().size(), 2u);

    XmlNode attributeCopy = m_Root.Attributes()[0].CloneNode(false);
    EXPECT_EQ(attributeCopy.NodeType(), XmlNodeType::Attribute);
    EXPECT_EQ(attributeCopy.Xml(), "a=\"1\"");

    XmlNode docCopy = m_Doc.AsNode().CloneNode(true);
    EXPECT_EQ(docCopy.NodeType(), XmlNodeType::Document);
    EXPECT_EQ(docCopy.Xml(), m_Doc.Xml());
    EXPECT_TRUE(docCopy.OwnerDocument().DocumentElement().SetAttribute("a", "2"));
    EXPECT_EQ(m_Root.GetAttribute("a"), "1");
}

TEST(XmlNullNode, EveryOperationIsHarmless) {
    XmlNode null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(null.NodeName(), "");
    EXPECT_EQ(null.Text(), "");
    EXPECT_FALSE(null.SetText("x"));
    EXPECT_TRUE(null.ChildNodes().empty());
    EXPECT_TRUE(null.FirstChild().IsNull());
    EXPECT_TRUE(null.Attributes().empty());
    EXPECT_FALSE(null.SetAttribute("a", "b"));
    EXPECT_TRUE(null.AppendElement("a").IsNull());
    EXPECT_TRUE(null.CloneNode(true).IsNull());
    EXPECT_TRUE(null.SelectNodes("//*").empty());
    EXPECT_EQ(null.Xml(), "");
    EXPECT_EQ(null, XmlNode());
}

} // namespace
} // namespace platform::xml
