#include "platform/xml/XmlDocument.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace platform::xml {
namespace {

// An information document as the device type files spell it: prefixed names without any namespace
// declaration in the first document, with a declared prefix in the second.
constexpr const char* UndeclaredPrefix =
    "<FDT><DtmInfo><DtmDeviceTypes>"
    "<fdt:DtmDeviceType id=\"1\">"
    "<fdt:VersionInformation name=\"Tarvo3-PA\" version=\"4.2\"/>"
    "</fdt:DtmDeviceType>"
    "<fdt:DtmDeviceType id=\"2\"><fdt:VersionInformation name=\"\"/></fdt:DtmDeviceType>"
    "<DtmDeviceType id=\"3\"/>"
    "</DtmDeviceTypes></DtmInfo></FDT>";
constexpr const char* DeclaredPrefix =
    "<FDT xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><DtmInfo><DtmDeviceTypes>"
    "<fdt:DtmDeviceType id=\"1\">"
    "<fdt:VersionInformation name=\"Tarvo3-PA\" version=\"4.2\"/>"
    "</fdt:DtmDeviceType>"
    "<fdt:DtmDeviceType id=\"2\"><fdt:VersionInformation name=\"\"/></fdt:DtmDeviceType>"
    "<DtmDeviceType id=\"3\"/>"
    "</DtmDeviceTypes></DtmInfo></FDT>";

struct SelectionCase {
    const char* name;
    const char* context; // path of the context node, or "" for the document
    const char* path;
    std::vector<std::string> expected; // node name followed by "=" and its text, in document order
};

std::string Describe(const XmlNode& node) {
    return node.NodeName() + "=" + node.Text();
}

class XmlSelectionTest : public ::testing::TestWithParam<std::tuple<const char*, SelectionCase>> {};

TEST_P(XmlSelectionTest, SelectsLiteralQualifiedNames) {
    const auto& [text, c] = GetParam();
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(text));
    XmlNode context = std::string(c.context).empty() ? doc.AsNode() : doc.SelectSingleNode(c.context);
    ASSERT_FALSE(context.IsNull()) << c.context;

    std::vector<std::string> found;
    for (const XmlNode& node : context.SelectNodes(c.path)) {
        found.push_back(Describe(node));
    }
    EXPECT_EQ(found, c.expected);
    EXPECT_EQ(context.LastError(), "");
    XmlNode single = context.SelectSingleNode(c.path);
    if (c.expected.empty()) {
        EXPECT_TRUE(single.IsNull());
    } else {
        EXPECT_EQ(Describe(single), c.expected.front());
    }
}

const SelectionCase SelectionCases[] = {
    {"RelativeFromDocument",
     "",
     "FDT/DtmInfo/DtmDeviceTypes/fdt:DtmDeviceType/fdt:VersionInformation/@name",
     {"name=Tarvo3-PA", "name="}},
    {"Rooted",
     "",
     "/FDT/DtmInfo/DtmDeviceTypes/fdt:DtmDeviceType/fdt:VersionInformation",
     {"fdt:VersionInformation=", "fdt:VersionInformation="}},
    {"PrefixIsPartOfTheName", "", "//DtmDeviceType", {"DtmDeviceType="}},
    {"Descendant", "", "//fdt:DtmDeviceType/@id", {"id=1", "id=2"}},
    {"PositionPredicate", "", "//fdt:DtmDeviceType[2]/@id", {"id=2"}},
    {"AttributePredicate",
     "",
     "//fdt:DtmDeviceType[@id='1']/fdt:VersionInformation/@version",
     {"version=4.2"}},
    {"EmptyAttributePredicate", "", "//fdt:VersionInformation[@name='']/../@id", {"id=2"}},
    {"Wildcard", "/FDT/DtmInfo/DtmDeviceTypes", "*/@id", {"id=1", "id=2", "id=3"}},
    {"PrefixWildcard", "/FDT/DtmInfo/DtmDeviceTypes", "fdt:*/@id", {"id=1", "id=2"}},
    {"ParentAndSelf", "/FDT/DtmInfo/DtmDeviceTypes/DtmDeviceType", "../../.", {"DtmInfo="}},
    {"FromAttribute", "//fdt:VersionInformation/@version", "../@name", {"name=Tarvo3-PA"}},
    {"NoMatch", "", "FDT/DtmInfo/fdt:DtmDeviceTypes", {}},
    {"RootedFromElement", "/FDT/DtmInfo", "/FDT/DtmInfo/DtmDeviceTypes/DtmDeviceType/@id", {"id=3"}},
};

INSTANTIATE_TEST_SUITE_P(Paths, XmlSelectionTest,
                         ::testing::Combine(::testing::Values(UndeclaredPrefix, DeclaredPrefix),
                                            ::testing::ValuesIn(SelectionCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == UndeclaredPrefix ? "Undeclared"
                                                                                            : "Declared") +
                                    std::get<1>(info.param).name;
                         });

TEST(XmlSelectionError, InvalidPathAnswersNothingAndSaysWhy) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(UndeclaredPrefix));
    for (const char* bad : {"//[", "FDT/", "count(//*)", "fdt:", "@", "1 + 1", "//a[@x='1'"}) {
        EXPECT_TRUE(doc.SelectNodes(bad).empty()) << bad;
        EXPECT_TRUE(doc.SelectSingleNode(bad).IsNull()) << bad;
        EXPECT_NE(doc.LastError().find(bad), std::string::npos) << doc.LastError();
    }
    EXPECT_FALSE(doc.SelectSingleNode("FDT").IsNull());
    EXPECT_EQ(doc.LastError(), "");
}

TEST(XmlSelectionDetached, DetachedNodesAreNotFoundFromTheTree) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r><a n='1'/><a n='2'/></r>"));
    XmlNode root = doc.DocumentElement();
    XmlNode removed = root.RemoveChild(doc.SelectSingleNode("//a[@n='1']"));
    ASSERT_FALSE(removed.IsNull());
    doc.CreateElement("a").SetAttribute("n", "3");
    EXPECT_EQ(doc.SelectNodes("//a").size(), 1u);
    EXPECT_EQ(doc.SelectNodes("//*").size(), 2u);
    EXPECT_EQ(doc.SelectSingleNode("//a[1]/@n").Text(), "2");
    // A detached node still answers selections on its own subtree.
    EXPECT_EQ(removed.SelectSingleNode("@n").Text(), "1");
    EXPECT_EQ(root.ChildNodes().size(), 1u);
    EXPECT_EQ(doc.Xml(), "<r><a n=\"2\"/></r>\r\n");
}

} // namespace
} // namespace platform::xml
