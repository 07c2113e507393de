// The runtime's document builders from their data files: functions (filters), information, documentation,
// and the text and path helpers they rest on.
#include "platform/runtime/FunctionFilters.h"

#include "platform/com/ComError.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/DocumentationBuilder.h"
#include "platform/runtime/InformationBuilder.h"
#include "platform/xml/XmlDocument.h"
#include "tests/platform/runtime/FacadeFakes.h"
#include "tests/platform/runtime/RuntimeFakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::runtime {
namespace {

using com::Variant;

constexpr const char* FunctionsTemplate =
    "<FDT xmlns=\"x-schema:DTMFunctionsSchema.xml\" "
    "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><DtmFunctions>"
    "<Function functionId=\"1\" name=\"$(func_config)\" filter=\"OnlineParameterize\">"
    "<Function functionId=\"2\" name=\"sub\"/></Function>"
    "<Function functionId=\"11\" name=\"$(func_missing)\" filter=\"ChannelAssignment\"/>"
    "<Function functionId=\"13\" name=\"monitor\" filter=\"DTM_TR_Monitor\"/>"
    "<Function functionId=\"15\" name=\"about\"/>"
    "</DtmFunctions></FDT>";

class BuildersFixture : public ::testing::Test {
protected:
    BuildersFixture() {
        folder.Write("XMLData/DTMFunctions.xml", FunctionsTemplate);
        folder.Write(
            "XMLData/DTMInformation.xml",
            "<FDT xmlns=\"x-schema:DTMInformationSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
            "<DtmInfo><DtmDeviceTypes><fdt:DtmDeviceType manufacturerId=\"94\" deviceTypeId=\"46290\">"
            "<fdt:VersionInformation "
            "name=\"Tarvo3-PA\"/></fdt:DtmDeviceType></DtmDeviceTypes></DtmInfo></FDT>");
        folder.Write("XMLData/DTMDoc.xml",
                     "<FDT xmlns=\"x-schema:DTMDocumentationSchema.xml\" "
                     "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
                     "<DtmDocumentation tag=\"%systemTag%\" dtm=\"%dtmName%\" title=\"%title% $(doc_title)\">"
                     "<ParameterSet/></DtmDocumentation></FDT>");
        folder.Write("XMLData/NoSet.xml", "<FDT/>");
        folder.Write("Dictionary/DTMDictionary1033.xml",
                     "<dictionary><keys><entry key=\"func_config\" text=\"Configure &amp; &lt;go&gt;\"/>"
                     "<entry key=\"doc_title\" text=\"Documentation\"/></keys></dictionary>");
        context->InstallFolder(folder.Path());
        context->XmlHelper().DataPath(folder.XmlData());
        context->Dictionary().Load(*context, "DTMDictionary");
        context->Parameters().DataModel(model);
        context->SystemTag = "FT-101";
    }

    std::shared_ptr<testing::DocElement> Add(const std::string& name, int32_t mode) {
        auto element =
            std::make_shared<testing::DocElement>(name, Variant(name.size() > 5 ? "long" : "short"), false);
        element->Mode = mode;
        context->Parameters().Add(element);
        return element;
    }

    static std::vector<std::string> Attributes(const std::string& document, const std::string& path,
                                               const std::string& attribute) {
        xml::XmlDocument parsed;
        EXPECT_TRUE(parsed.LoadXml(document)) << document;
        std::vector<std::string> values;
        for (const auto& node : parsed.SelectNodes(path)) {
            values.push_back(node.GetAttribute(attribute).value_or("<none>"));
        }
        return values;
    }

    testing::DataFolder folder{testing::TestName()};
    testing::Log log;
    std::shared_ptr<testing::FakeModel> model = std::make_shared<testing::FakeModel>(log);
    std::shared_ptr<DTMContext> context = std::make_shared<DTMContext>();
};

TEST(FunctionFiltersTest, AGroupIsOfferedWithoutAFilterOrWithTheUsableWordAndNeverWhenHidden) {
    FunctionFilters filters;
    const std::pair<std::optional<int32_t>, bool> cases[] = {
        {std::nullopt, true}, {4, true}, {0, false}, {8, false}, {12, false}, {4 | 1, true}};
    for (const auto& [word, offered] : cases) {
        if (word) {
            filters.SetFilter("G", *word, 0);
        } else {
            filters.RemoveFilter("G");
        }
        EXPECT_EQ(filters.IsOffered("G"), offered) << word.value_or(-1);
        EXPECT_EQ(filters.Filter("G"), word);
    }
}

TEST_F(BuildersFixture, FunctionsDropFilteredFunctionsWithTheirSubFunctionsAndResolveTexts) {
    FunctionFilters filters;
    filters.SetFilter("OnlineParameterize", 4, 0);
    filters.SetFilter("ChannelAssignment", 0, 0);
    filters.SetFilter("DTM_TR_Monitor", 8, 0);
    std::string document = filters.BuildFunctions(*context, "DTMFunctions");
    EXPECT_EQ(Attributes(document, "//Function", "functionId"), (std::vector<std::string>{"1", "2", "15"}));
    EXPECT_EQ(Attributes(document, "//Function", "filter"),
              (std::vector<std::string>{"<none>", "<none>", "<none>"}));
    EXPECT_EQ(Attributes(document, "//Function[@functionId='1']", "name"),
              (std::vector<std::string>{"Configure & <go>"}));

    filters.SetFilter("OnlineParameterize", 0, 0);
    filters.RemoveFilter("DTM_TR_Monitor");
    filters.SetFilter("ChannelAssignment", 4, 0);
    document = filters.BuildFunctions(*context, "DTMFunctions");
    EXPECT_EQ(Attributes(document, "//Function", "functionId"), (std::vector<std::string>{"11", "13", "15"}));
    EXPECT_EQ(Attributes(document, "//Function[@functionId='11']", "name"),
              (std::vector<std::string>{"$(func_missing)"}));
}

TEST_F(BuildersFixture, AMissingOrEscapingTemplateNameRaises) {
    FunctionFilters filters;
    try {
        filters.BuildFunctions(*context, "Missing");
        ADD_FAILURE() << "no error";
    } catch (const com::ComError& error) {
        EXPECT_EQ(error.Number(), 53);
    }
    for (const char* name : {"../XMLData/DTMFunctions", "", "a/b", "..", "C:x"}) {
        try {
            filters.BuildFunctions(*context, name);
            ADD_FAILURE() << name;
        } catch (const com::ComError& error) {
            EXPECT_EQ(error.Number(), com::errInvalidProcedureCall) << name;
        }
    }
}

TEST_F(BuildersFixture, InformationPutsTheDtmsOwnVersionFirstAndKeepsTheDeviceTypes) {
    const std::string document = InformationBuilder().Build(*context);
    xml::XmlDocument parsed;
    ASSERT_TRUE(parsed.LoadXml(document));
    const auto info = parsed.SelectSingleNode("/FDT/DtmInfo");
    EXPECT_EQ(info.FirstChild().NodeName(), "fdt:VersionInformation");
    EXPECT_EQ(info.FirstChild().GetAttribute("name"), "Fake");
    EXPECT_EQ(info.FirstChild().GetAttribute("vendor"), "Vendor");
    EXPECT_EQ(info.FirstChild().GetAttribute("date"), "1899-12-30");
    EXPECT_EQ(
        Attributes(document, "/FDT/DtmInfo/DtmDeviceTypes/fdt:DtmDeviceType/fdt:VersionInformation", "name"),
        (std::vector<std::string>{"Tarvo3-PA"}));
    EXPECT_EQ(Attributes(InformationBuilder().Build(*context), "/FDT/DtmInfo/fdt:VersionInformation", "name")
                  .size(),
              1u);

    context->XmlHelper().DataPath(folder.Path());
    EXPECT_THROW(InformationBuilder().Build(*context), com::ComError);
}

TEST_F(BuildersFixture, DocumentationCarriesTheElementsWithTheMaskBit) {
    Add("PHYS/A", 0x800000 | 0x3);
    Add("PHYS/B", 0x200000);
    Add("PHYS/C", 0x800000);
    const std::string document = DocumentationBuilder().Build(*context, "DTMDoc", 0x800000, "Title");
    EXPECT_EQ(Attributes(document, "//ParameterSet/fdt:DtmVariable", "name"),
              (std::vector<std::string>{"PHYS/A", "PHYS/C"}));
    EXPECT_EQ(Attributes(document, "//DtmDocumentation", "tag"), (std::vector<std::string>{"FT-101"}));
    EXPECT_EQ(Attributes(document, "//DtmDocumentation", "dtm"), (std::vector<std::string>{"Fake"}));
    EXPECT_EQ(Attributes(document, "//DtmDocumentation", "title"),
              (std::vector<std::string>{"Title Documentation"}));
    EXPECT_TRUE(
        Attributes(DocumentationBuilder().Build(*context, "DTMDoc", 0, ""), "//fdt:DtmVariable", "name")
            .empty());
    EXPECT_THROW(DocumentationBuilder().Build(*context, "NoSet", 1, ""), com::ComError);
}

TEST_F(BuildersFixture, ResolveTextEscapesTheTextsItInserts) {
    std::string text = "<a b=\"$(func_config)\" c=\"$(nothing)\" d=\"$(doc_title)$(doc_title\"/>";
    context->Dictionary().ResolveText(*context, text, "keys", "text");
    EXPECT_EQ(text, "<a b=\"Configure &amp; &lt;go&gt;\" c=\"$(nothing)\" d=\"Documentation$(doc_title\"/>");
    std::string unchanged = "$(func_config)";
    context->Dictionary().ResolveText(*context, unchanged, "nosection", "text");
    EXPECT_EQ(unchanged, "$(func_config)");
}

TEST(XmlHelperDataTest, DataFilesStayInTheDataFolder) {
    XmlHelper helper;
    EXPECT_EQ(helper.DataFile("DTMDoc"), "");
    helper.DataPath("\\opt\\dtm\\XMLData\\");
    EXPECT_EQ(helper.DataPath(), "/opt/dtm/XMLData/");
    EXPECT_EQ(helper.DataFile("DTMDoc"), "/opt/dtm/XMLData/DTMDoc.xml");
    helper.DataPath("/opt/dtm/XMLData");
    EXPECT_EQ(helper.DataFile("DTMDoc"), "/opt/dtm/XMLData/DTMDoc.xml");
    for (const char* bad : {"", ".", "..", "../x", "a\\b", "a/b", "c:x", "a\nb"}) {
        EXPECT_EQ(helper.DataFile(bad), "") << bad;
    }
}

} // namespace
} // namespace platform::runtime
