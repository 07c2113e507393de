// The frame's documents as the runtime reads and writes them: function call, operation phase, user,
// device type (with the installed list and the property bag) and channel parameters.
#include "platform/runtime/FunctionCallHelper.h"

#include "platform/com/ComError.h"
#include "platform/com/PropertyBag.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/OperationPhase.h"
#include "platform/runtime/ProfibusChannelParameter.h"
#include "tests/platform/runtime/FacadeFakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace platform::runtime {
namespace {

using com::Variant;

std::string Fdt(const std::string& body) {
    return "<FDT xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">" + body + "</FDT>";
}

// ---- Function call --------------------------------------------------------------------------------

struct CallCase {
    const char* name;
    std::string document;
    std::optional<int32_t> id; // nothing: refused
    Variant argument = {};
};

class FunctionCallParse : public ::testing::TestWithParam<CallCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, FunctionCallParse,
    ::testing::Values(
        CallCase{"Plain", Fdt("<FunctionCall functionId=\"12\"/>"), 12},
        CallCase{"WithArgument", Fdt("<FunctionCall functionId=\"3\" argument=\"2.5\"/>"), 3, Variant("2.5")},
        CallCase{"Negative", Fdt("<FunctionCall functionId=\"-1\"/>"), -1},
        CallCase{"LongMaximum", Fdt("<FunctionCall functionId=\"2147483647\"/>"), 2147483647},
        CallCase{"BeyondLong", Fdt("<FunctionCall functionId=\"2147483648\"/>"), std::nullopt},
        CallCase{"Fraction", Fdt("<FunctionCall functionId=\"1.5\"/>"), std::nullopt},
        CallCase{"Blank", Fdt("<FunctionCall functionId=\" 1\"/>"), std::nullopt},
        CallCase{"Plus", Fdt("<FunctionCall functionId=\"+1\"/>"), std::nullopt},
        CallCase{"NoId", Fdt("<FunctionCall/>"), std::nullopt},
        CallCase{"NoCall", Fdt("<Other functionId=\"1\"/>"), std::nullopt},
        CallCase{"OtherRoot", "<X><FunctionCall functionId=\"1\"/></X>", std::nullopt},
        CallCase{"Dtd", "<!DOCTYPE FDT><FDT><FunctionCall functionId=\"1\"/></FDT>", std::nullopt},
        CallCase{"NoXml", "functionId=1", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST_P(FunctionCallParse, ReadsOrRefusesUnchanged) {
    DTMContext context;
    FunctionCallHelper call;
    call.FunctionId(77);
    const bool parsed = call.Parse(GetParam().document, context);
    EXPECT_EQ(parsed, GetParam().id.has_value());
    EXPECT_EQ(call.FunctionId(), GetParam().id.value_or(77));
    EXPECT_EQ(call.Argument(), GetParam().argument);
}

TEST(FunctionCallHelperTest, BuildsWhatItParses) {
    DTMContext context;
    FunctionCallHelper call;
    call.FunctionId(501);
    FunctionCallHelper read;
    ASSERT_TRUE(read.Parse(call.BuildFunctionCall(context), context));
    EXPECT_EQ(read.FunctionId(), 501);
    EXPECT_TRUE(read.Argument().IsEmpty());
    call.Argument(Variant("a&<\""));
    ASSERT_TRUE(read.Parse(call.BuildFunctionCall(context), context));
    EXPECT_EQ(read.Argument(), Variant("a&<\""));
}

// ---- Operation phase and user ---------------------------------------------------------------------

TEST(OperationPhaseTest, AcceptsTheFourPhasesInEveryFormAndNothingElse) {
    DTMContext context;
    OperationPhase phase;
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"", ""},
        {"engineering", "engineering"},
        {Fdt("<OperationPhase phase=\"maintenance\"/>"), "maintenance"},
        {"Engineering", std::nullopt},
        {Fdt("<OperationPhase phase=\"planning\"/>"), std::nullopt},
        {Fdt("<OperationPhase/>"), std::nullopt},
        {"<FDT>", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        ASSERT_TRUE(phase.Parse("commissioning", context));
        EXPECT_EQ(phase.Parse(text, context), expected.has_value()) << text;
        EXPECT_EQ(phase.Phase(), expected.value_or("commissioning")) << text;
    }
}

TEST(UserTest, TakesTheLevelByNameOrDigitAndRefusesUnknownLevelsUnchanged) {
    DTMContext context;
    const std::pair<std::string, int32_t> cases[] = {
        {"observer", 1},
        {"operator", 2},
        {"maintenance", 3},
        {"planningEngineer", 4},
        {"administrator", 5},
        {"OEMService", 6},
        {"4", 4},
        {"PlanningEngineer", 0},
        {"7", 0},
        {"0", 0},
        {"", 0},
    };
    for (const auto& [level, expected] : cases) {
        User user;
        user.UserLevel = 3;
        user.UserName = "before";
        const std::string document = Fdt("<UserInformation userLevel=\"" + level + "\" userName=\"anna\"/>");
        EXPECT_EQ(user.Config(document, context), expected != 0) << level;
        EXPECT_EQ(user.UserLevel, expected != 0 ? expected : 3) << level;
        EXPECT_EQ(user.UserName, expected != 0 ? "anna" : "before") << level;
    }
    User user;
    EXPECT_FALSE(user.Config(Fdt("<Other userLevel=\"4\"/>"), context));
    EXPECT_EQ(user.UserLevel, 1);
}

// ---- Device type ----------------------------------------------------------------------------------

std::string DeviceType(const std::string& attributes) {
    return Fdt("<fdt:DtmDeviceType " + attributes +
               "><fdt:VersionInformation name=\"Tarvo3-PA\" vendor=\"Vorelt\" "
               "version=\"1.2\"/></fdt:DtmDeviceType>");
}

TEST(DTMDeviceInfoTest, ParsesTheDeviceTypeDocument) {
    DTMContext context;
    DTMDeviceInfo info;
    ASSERT_TRUE(info.ParseDeviceType(
        context,
        DeviceType(
            "manufacturerId=\"94\" deviceTypeId=\"46290\" subDeviceType=\"Tarvo III\" icon=\"x.ico\"")));
    EXPECT_EQ(info.ManufacturerId, Variant(int32_t{94}));
    EXPECT_EQ(info.ManufacturerId.Type(), com::VarType::Long);
    EXPECT_EQ(info.DeviceTypeId, Variant(int32_t{46290}));
    EXPECT_EQ(info.SubDeviceType, "Tarvo III");
    EXPECT_EQ(info.Icon, "x.ico");
    EXPECT_EQ(info.DeviceTypeName, "Tarvo3-PA");
    EXPECT_EQ(info.Vendor, "Vorelt");
    EXPECT_TRUE(info.HasIdentity());

    DTMDeviceInfo fromInformation;
    EXPECT_TRUE(fromInformation.ParseDeviceType(
        context, Fdt("<DtmInfo><DtmDeviceTypes><fdt:DtmDeviceType manufacturerId=\"1\" deviceTypeId=\"2\"/>"
                     "</DtmDeviceTypes></DtmInfo>")));
    EXPECT_EQ(fromInformation.DeviceTypeId, Variant(int32_t{2}));
}

TEST(DTMDeviceInfoTest, RefusesAMalformedDeviceTypeUnchanged) {
    DTMContext context;
    const std::string cases[] = {
        DeviceType("deviceTypeId=\"2\""),
        DeviceType("manufacturerId=\"1\""),
        DeviceType("manufacturerId=\"65536\" deviceTypeId=\"2\""),
        DeviceType("manufacturerId=\"-1\" deviceTypeId=\"2\""),
        DeviceType("manufacturerId=\"0x5E\" deviceTypeId=\"2\""),
        Fdt("<DtmDeviceType manufacturerId=\"1\" deviceTypeId=\"2\"/>"),
        "<!DOCTYPE FDT>" + DeviceType("manufacturerId=\"1\" deviceTypeId=\"2\""),
        "",
    };
    for (const std::string& document : cases) {
        DTMDeviceInfo info;
        info.SubDeviceType = "kept";
        EXPECT_FALSE(info.ParseDeviceType(context, document)) << document;
        EXPECT_EQ(info.SubDeviceType, "kept");
        EXPECT_FALSE(info.HasIdentity());
    }
}

class DeviceTypeListFixture : public ::testing::Test {
protected:
    DeviceTypeListFixture() {
        folder.Write(
            "XMLData/DTMInformation.xml",
            Fdt("<DtmInfo><DtmDeviceTypes>"
                "<fdt:DtmDeviceType manufacturerId=\"94\" deviceTypeId=\"46290\" subDeviceType=\"Tarvo II\" "
                "icon=\"Tarvo2.ico\" typeDetail1=\"a\" typeDetail2=\"b\" typeDetail3=\"c\"/>"
                "<fdt:DtmDeviceType manufacturerId=\"94\" deviceTypeId=\"46290\" subDeviceType=\"Tarvo III\" "
                "icon=\"Tarvo3.ico\" typeDetail1=\"d\"/>"
                "<fdt:DtmDeviceType manufacturerId=\"bad\" deviceTypeId=\"1\"/>"
                "</DtmDeviceTypes></DtmInfo>"));
        context.XmlHelper().DataPath(folder.XmlData());
        record.ManufacturerId = Variant(int32_t{94});
        record.DeviceTypeId = Variant(int32_t{46290});
    }
    testing::DataFolder folder{testing::TestName()};
    DTMContext context;
    DTMDeviceInfo record;
};

TEST_F(DeviceTypeListFixture, FindsTheInstalledTypeBySubDeviceTypeOrTheFirstWithTheIds) {
    record.SubDeviceType = "Tarvo III";
    auto found = record.FindDeviceType(context);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Icon, "Tarvo3.ico");
    EXPECT_EQ(found->TypeDetail1, Variant("d"));
    EXPECT_TRUE(found->TypeDetail2.IsEmpty());

    record.SubDeviceType.clear();
    found = record.FindDeviceType(context);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Icon, "Tarvo2.ico");

    record.SubDeviceType = "Tarvo IV";
    EXPECT_FALSE(record.FindDeviceType(context));
    record.SubDeviceType = "Tarvo III";
    record.DeviceTypeId = Variant(int32_t{1});
    EXPECT_FALSE(record.FindDeviceType(context));
}

TEST_F(DeviceTypeListFixture, NoListFindsNothing) {
    context.XmlHelper().DataPath(folder.Path() + "/nowhere/");
    EXPECT_FALSE(record.FindDeviceType(context));
}

TEST(DTMDeviceInfoTest, RoundTripsThroughThePropertyBagAndRefusesBadIds) {
    DTMDeviceInfo info;
    info.ManufacturerId = Variant(int32_t{94});
    info.DeviceTypeId = Variant(int32_t{46290});
    info.SubDeviceType = "Tarvo III";
    info.Icon = "Tarvo3.ico";
    info.TypeDetail1 = Variant("d");
    info.DeviceTypeName = "Tarvo3-PA";
    com::PropertyBag bag;
    info.WriteToPropertyBag(bag);
    DTMDeviceInfo read;
    EXPECT_TRUE(read.ReadFromPropertyBag(bag));
    EXPECT_EQ(read.ManufacturerId, info.ManufacturerId);
    EXPECT_EQ(read.DeviceTypeId, info.DeviceTypeId);
    EXPECT_EQ(read.SubDeviceType, "Tarvo III");
    EXPECT_EQ(read.TypeDetail1, Variant("d"));
    EXPECT_EQ(read.DeviceTypeName, "Tarvo3-PA");

    com::PropertyBag empty;
    EXPECT_TRUE(read.ReadFromPropertyBag(empty));
    EXPECT_FALSE(read.HasIdentity());
    EXPECT_EQ(read.SubDeviceType, "");

    const Variant badIds[] = {Variant("94"), Variant(int32_t{70000}), Variant(1.5), Variant::Boolean(true)};
    for (const Variant& bad : badIds) {
        com::PropertyBag damaged = bag;
        damaged.WriteProperty("DTMDeviceInfo.ManufacturerId", bad);
        EXPECT_FALSE(read.ReadFromPropertyBag(damaged));
        EXPECT_TRUE(read.ManufacturerId.IsEmpty());
        EXPECT_EQ(read.DeviceTypeId, info.DeviceTypeId);
    }
}

// ---- Channel parameters ---------------------------------------------------------------------------

ProfibusChannelParameter SampleChannel() {
    ProfibusChannelParameter p;
    p.ProtocolId = "036D1497-387B-11D4-86E1-00E0987270B9";
    p.Name = "AI1";
    p.ChannelId = "AI1";
    p.Protected = true;
    p.Date = Variant::Date(38000.5);
    p.Label = "Flow & <value>";
    p.BitOffset = 40;
    p.BitLength = 32;
    p.ModuleNumber = 1;
    p.Direction = 0;
    p.Extended = false;
    p.GsdIdentifier = "42840805";
    return p;
}

TEST(ProfibusChannelParameterTest, HasTwentyThreeAttributesWithTheProtectedFlagTenth) {
    EXPECT_EQ(ProfibusChannelParameter::AttributeCount, 23);
    EXPECT_STREQ(ProfibusChannelParameter::AttributeName(ProfibusChannelParameter::ProtectedAttribute),
                 "protected");
    EXPECT_STREQ(ProfibusChannelParameter::AttributeName(0), "");
    EXPECT_STREQ(ProfibusChannelParameter::AttributeName(24), "");
    const ProfibusChannelParameter source = SampleChannel();
    ProfibusChannelParameter copy;
    for (int32_t i = 1; i <= ProfibusChannelParameter::AttributeCount; ++i) {
        copy.CopyAttribute(i, source);
        EXPECT_EQ(copy.Protected, i >= 10);
    }
    DTMContext context;
    EXPECT_EQ(copy.WriteXml(context), source.WriteXml(context));
    EXPECT_THROW(copy.Attribute(24), com::ComError);
    EXPECT_THROW(copy.Attribute(21, Variant(int32_t{40000})), com::ComError);
}

TEST(ProfibusChannelParameterTest, ReadsBackWhatItWrites) {
    DTMContext context;
    const ProfibusChannelParameter source = SampleChannel();
    ProfibusChannelParameter read;
    ASSERT_TRUE(read.ReadXml(source.WriteXml(context), context));
    EXPECT_EQ(read.WriteXml(context), source.WriteXml(context));
    EXPECT_EQ(read.Label, "Flow & <value>");
    EXPECT_TRUE(read.Protected);
    EXPECT_EQ(read.BitOffset, 40);
}

TEST(ProfibusChannelParameterTest, RefusesADocumentWithAMissingOrMistypedAttributeUnchanged) {
    DTMContext context;
    const std::string good = SampleChannel().WriteXml(context);
    const std::pair<std::string, std::string> damages[] = {
        {"protected=\"true\"", "protected=\"yes\""},
        {"bitOffset=\"40\"", "bitOffset=\"40000\""},
        {"bitOffset=\"40\"", "bitOffset=\"4.0\""},
        {"bitOffset=\"40\" ", ""},
        {"date=\"", "date=\"2004-13-01T00:00:00"},
        {"<FDTChannel", "<Channel"},
        {"<FDT ", "<!DOCTYPE FDT><FDT "},
    };
    for (const auto& [from, to] : damages) {
        std::string document = good;
        const auto position = document.find(from);
        ASSERT_NE(position, std::string::npos) << from;
        document.replace(position, from.size(), to);
        ProfibusChannelParameter parameter;
        parameter.Name = "TOT2";
        const std::string before = parameter.WriteXml(context);
        EXPECT_FALSE(parameter.ReadXml(document, context)) << to;
        EXPECT_EQ(parameter.WriteXml(context), before) << to;
    }
}

} // namespace
} // namespace platform::runtime
