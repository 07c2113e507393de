// Tests of the language texts: the text loader, the dictionary text functions (arguments, key references,
// value-list texts) and the block path helpers.
#include "datamodel/LanguageTexts.h"

#include "datamodel/LanguageHelpers.h"
#include "tests/datamodel/ModelFixture.h"

#include <gtest/gtest.h>

namespace {

using datamodel::clsDataElement;
using datamodel::testing::ModelContext;
using platform::com::Variant;
using namespace datamodel;

class TextsTest : public ::testing::Test {
protected:
    void SetUp() override { m.Build(); }
    ModelContext m;
};

TEST_F(TextsTest, ManufacturerEntryHidesTheGeneralOneCompletely) {
    auto flow = m.Element("TRANS/1/FlowVarAr/VOLUME_FLOW");
    EXPECT_EQ(flow->Label, "Volume flow");
    EXPECT_EQ(flow->Description, "Manufacturer Volume flow"); // reference expanded
    EXPECT_EQ(flow->Help, "h_manu");
    EXPECT_TRUE(flow->ValueLists.IsEmpty()); // no fall-back to the general entry's attribute
}

TEST_F(TextsTest, CommandErrorListsAndOptionalAttributes) {
    EXPECT_EQ(m.Element("~/Tag")->CmdErrList, "0:OK|1:Failed");
    EXPECT_EQ(m.Element("PHYS/TAG_DESC")->CmdErrList, "0:OK|1:Failed"); // empty attribute -> default
    EXPECT_EQ(m.Element("PHYS/ST_REV")->CmdErrList, "5:own");
    EXPECT_EQ(m.Element("PHYS/TAG_DESC")->IconList, "icons");
    // An entry without the optional attributes leaves what the element had.
    auto channel = m.Element("FUNC/1/AI/CHANNEL");
    channel->ValueList = "273:previous";
    channel->IconList = "old icons";
    m.context->Dictionary().SetLanguage(1033);
    LoadLanguageTexts(*m.context);
    EXPECT_EQ(channel->ValueList, "273:previous");
    EXPECT_EQ(channel->IconList, "old icons");
    EXPECT_EQ(channel->Label, "Channel");
}

TEST_F(TextsTest, EntryWithoutHelpEndsTheLoadAtThatElement) {
    // The record node of the totalizers has no help: elements before it got their texts.
    EXPECT_THROW(
        {
            auto record = datamodel::AddParameter(m.context->Parameters(), "FUNC/2/TOT/TOTAL/", Variant(),
                                                  vtRecord, -1);
            record->BlockType = pbfFunctionTOTBlock;
            record->BlockNumber = 2;
            LoadLanguageTexts(*m.context);
        },
        platform::com::ComError);
    EXPECT_EQ(m.Element("FUNC/2/TOT/TOTAL/")->Label, "Total");
}

TEST_F(TextsTest, DiagnosisListKeepsTheMaskedBitsAndSurvivesAnEmptyMask) {
    EXPECT_EQ(m.Element("PHYS/DIAGNOSIS")->ValueList, "0:Bit zero|2:Bit two|8:Bit eight");
    // Loading again is idempotent; a mask without value leaves the full list.
    m.Element("PHYS/DIAGNOSIS_MASK")->TransientValue = Variant();
    LoadLanguageTexts(*m.context);
    EXPECT_EQ(m.Element("PHYS/DIAGNOSIS")->ValueList, "0:Bit zero|1:Bit one|2:Bit two|8:Bit eight");
}

TEST(TextKey, BlockNumbersBecomeIExceptInThePhysicalBlock) {
    struct Case {
        const char* name;
        ProfibusBlockFlags type;
        int16_t number;
        const char* key;
    };
    const Case cases[] = {{"PHYS/TAG_DESC", pbfPhysicalBlock, 0, "PHYS/TAG_DESC"},
                          {"PHYS/0/X", pbfPhysicalBlock, 0, "PHYS/0/X"},
                          {"TRANS/1/FlowVarAr/A/1/", pbfTransducerBlock, 1, "TRANS/i/FlowVarAr/A/i/"},
                          {"FUNC/3/TOT/TOTAL", pbfFunctionTOTBlock, 3, "FUNC/i/TOT/TOTAL"},
                          {"FUNC/13/TOT/X", pbfFunctionTOTBlock, 3, "FUNC/13/TOT/X"},
                          {"~/Tag", pbfNoneBlock, -1, "~/Tag"}};
    for (const Case& c : cases) {
        clsDataElement e;
        e.Name = c.name;
        e.BlockType = c.type;
        e.BlockNumber = c.number;
        EXPECT_EQ(TextKey(e), c.key) << c.name;
    }
}

// ---- GetLangText, ResolveTextRefs, GetEnumText --------------------------------------------------------

struct LangCase {
    const char* key;
    std::optional<Variant> p1, p2, p3;
    const char* expected;
};

TEST_F(TextsTest, GetLangTextCases) {
    const LangCase cases[] = {
        {"missing_key", Variant("x"), std::nullopt, std::nullopt, "missing_key"},
        {"k_empty", std::nullopt, std::nullopt, std::nullopt, ""},
        {"k_args", Variant("a"), std::nullopt, std::nullopt, "a and %2 and %3"},
        {"k_args", Variant("%2"), Variant("x"), Variant::Integer(3), "x and x and 3"},
        {"k_args", Variant("$(k_failed)"), Variant(""), Variant(""), "Failed and  and "},
        {"k_ref", std::nullopt, std::nullopt, std::nullopt, "See Failed"},
        {"k_nested", std::nullopt, std::nullopt, std::nullopt,
         "See $(k_failed)!"}, // inserted text is not rescanned
    };
    for (const LangCase& c : cases) {
        EXPECT_EQ(GetLangText(*m.context, c.key, c.p1, c.p2, c.p3), c.expected) << c.key;
    }
}

TEST_F(TextsTest, ResolveTextRefsCases) {
    const std::pair<const char*, const char*> cases[] = {
        {"$(nokey) $(k_failed)", "$(nokey) Failed"},
        {"a $(k_failed", "a $(k_failed"},
        {"$(k_failed)$(k_failed)", "FailedFailed"},
        {"$()", "$()"},
        {"no refs", "no refs"},
    };
    const auto keys = m.context->Dictionary().GetNode("keys");
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ResolveTextRefs(text, *m.context, keys), expected) << text;
    }
    EXPECT_EQ(ResolveTextRefs("$(k_failed)", *m.context, {}), "$(k_failed)");
}

TEST(GetEnumText, Cases) {
    struct Case {
        const char* list;
        Variant value;
        const char* expected;
    };
    const Case cases[] = {
        {"0:Off|1:On", Variant::Integer(1), "On"},
        {"0:Off|1:On", Variant::Double(1.0), "On"},
        {"0:Off|1:On", Variant::String("1"), "On"},
        {"0:Off|1:On", Variant(), "Off"},
        {"2:two|3:three", Variant::Double(2.5), "two"},
        {"2:two|4:four", Variant::Double(3.5), "four"},
        {"1:a:b", Variant::Integer(1), "a:b"},
        {"x:bad|1:good", Variant::Integer(1), "good"},
        {"noColon|1:good", Variant::Integer(1), "good"},
        {"1:first|1:second", Variant::Integer(1), "first"},
        {"0:Off|1:On", Variant::Integer(5), ""},
        {"0:Off|1:On", Variant::String("abc"), ""},
        {"", Variant::Integer(0), ""},
        {"0:Off", Variant::Double(1e12), ""},
    };
    for (const Case& c : cases) {
        clsDataElement e;
        e.ValueList = c.list;
        e.TransientValue = c.value;
        EXPECT_EQ(GetEnumText(e), c.expected) << c.list;
    }
}

TEST(LanguageIds, PrimaryAndLcid) {
    EXPECT_EQ(PrimaryLangId(1031), 7);
    EXPECT_EQ(PrimaryLangId(2055), 7);
    EXPECT_EQ(PrimaryLangId(9), 9);
    EXPECT_EQ(MakeLcid(7, 1, 0), 1031);
    EXPECT_EQ(MakeLcid(7, 2, 1), 2055 + 65536);
    EXPECT_EQ(MakeLcid(PrimaryLangId(3082), 0, 0), 10);
}

// ---- Block paths --------------------------------------------------------------------------------------

TEST_F(TextsTest, BlockPathPrefixes) {
    EXPECT_EQ(GetBlockPathPrefix(0, *m.context, 5), "DEVICE_DIR/");
    EXPECT_EQ(GetBlockPathPrefix(1, *m.context, 5), "PHYS/");
    EXPECT_EQ(GetBlockPathPrefix(2, *m.context, 3), "TRANS/1/FlowVarAr/");
    EXPECT_EQ(GetBlockPathPrefix(3, *m.context, 1), "FUNC/1/AI/");
    EXPECT_EQ(GetBlockPathPrefix(4, *m.context, 2), "FUNC/2/TOT/");
    EXPECT_EQ(GetBlockPathPrefix(-1, *m.context, 1), "");
    EXPECT_EQ(GetBlockPathPrefix(5, *m.context, 1), "");
    EXPECT_EQ(GetBlockPathByIndex(1, *m.context), "FUNC/1/AI/");
    EXPECT_EQ(GetBlockPathByIndex(3, *m.context), "FUNC/3/TOT/");
    EXPECT_EQ(GetBlockPathByIndex(4, *m.context), "");
    m.Element("~/BLOCK/2")->InitialValue = Variant("tot");
    m.Element("~/BLOCK/2")->TransientValue = Variant("TOT");
    EXPECT_EQ(GetBlockPathByIndex(2, *m.context), ""); // exact, and from the initial value
}

TEST(ViewIds, BlockNumberAndType) {
    struct Case {
        int32_t id;
        int16_t number;
        ProfibusBlockFlags type;
    };
    const Case cases[] = {
        {50, 1, pbfFunctionAIBlock}, {51, 1, pbfNoneBlock},        {54, 2, pbfFunctionTOTBlock},
        {55, 2, pbfNoneBlock},       {58, 3, pbfFunctionTOTBlock}, {61, 3, pbfFunctionTOTBlock},
        {62, 1, pbfNoneBlock},       {65, 1, pbfNoneBlock},        {67, 3, pbfNoneBlock},
        {68, 0, pbfNoneBlock},       {69, 1, pbfFunctionAIBlock},  {71, 0, pbfNoneBlock},
        {74, 0, pbfNoneBlock},       {76, 3, pbfFunctionTOTBlock}, {27, 0, pbfNoneBlock}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetBlockNumberFromViewId(c.id), c.number) << c.id;
        EXPECT_EQ(GetBlockTypeFromViewId(c.id), c.type) << c.id;
    }
}

TEST_F(TextsTest, BlockTabCaptions) {
    EXPECT_EQ(GetBlockTabCaption(1, *m.context), "AI 1 (Volume flow)");
    m.Element("FUNC/1/AI/CHANNEL")->TransientValue = Variant::Integer(277);
    EXPECT_EQ(GetBlockTabCaption(1, *m.context), "AI 1 (Mass flow)");
    m.Element("FUNC/1/AI/CHANNEL")->TransientValue = Variant();
    EXPECT_EQ(GetBlockTabCaption(1, *m.context), "AI 1 (Mass flow)");
    EXPECT_EQ(GetBlockTabCaption(2, *m.context), "Totalizer 2 (Volume flow)");
    EXPECT_EQ(GetBlockTabCaption(3, *m.context), "Totalizer 3 (Mass flow)");
    EXPECT_EQ(GetBlockTabCaption(4, *m.context), "");
}

} // namespace
