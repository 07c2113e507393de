#include "platform/xml/PropertyBagXml.h"

#include "platform/com/ComError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace platform::xml {
namespace {

using platform::com::DecimalValue;
using platform::com::IdenticalValues;
using platform::com::PropertyBag;
using platform::com::Variant;
using platform::com::VarType;

PropertyBag RoundTrip(const PropertyBag& bag) {
    PropertyBag loaded;
    std::string error;
    EXPECT_TRUE(LoadPropertyBag(SavePropertyBag(bag), loaded, &error)) << error;
    return loaded;
}

struct KindCase {
    const char* name;
    Variant value;
    const char* savedAs; // the <Property .../> attributes after the name
};

TEST(PropertyBagXmlTest, EveryKindRoundTripsExactly) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const KindCase cases[] = {
        {"Integer", Variant::Integer(-32768), R"(type="Integer" value="-32768")"},
        {"Long", Variant::Long(2147483647), R"(type="Long" value="2147483647")"},
        {"Long 1 stays Long", Variant::Long(1), R"(type="Long" value="1")"},
        {"Byte", Variant::Byte(255), R"(type="Byte" value="255")"},
        {"Single 0.1", Variant::Single(0.1f), R"(type="Single" value="0.1")"},
        {"Single max", Variant::Single(std::numeric_limits<float>::max()),
         R"(type="Single" value="3.4028235e+38")"},
        {"Single denormal", Variant::Single(std::numeric_limits<float>::denorm_min()),
         R"(type="Single" value="1e-45")"},
        {"Double 1/3", Variant::Double(1.0 / 3.0), R"(type="Double" value="0.3333333333333333")"},
        {"Double 0.1", Variant::Double(0.1), R"(type="Double" value="0.1")"},
        {"Double -0", Variant::Double(-0.0), R"(type="Double" value="-0")"},
        {"Double 1E+20", Variant::Double(1e20), R"(type="Double" value="1e+20")"},
        {"Double denormal", Variant::Double(std::numeric_limits<double>::denorm_min()),
         R"(type="Double" value="5e-324")"},
        {"Double NaN", Variant::Double(nan), R"(type="Double" value="NaN")"},
        {"Double INF", Variant::Double(inf), R"(type="Double" value="INF")"},
        {"Single -INF", Variant::Single(-std::numeric_limits<float>::infinity()),
         R"(type="Single" value="-INF")"},
        {"Date", Variant::Date(45000.75), R"(type="Date" value="45000.75")"},
        {"Boolean", Variant::Boolean(true), R"(type="Boolean" value="True")"},
        {"Decimal keeps scale", Variant::Decimal(DecimalValue(-150, 2)), R"(type="Decimal" value="-1.50")"},
        {"Decimal 28 digits",
         Variant::Decimal(
             DecimalValue(static_cast<DecimalValue::Int128>(79228162514264337ULL) * 1000000000000ULL, 28)),
         R"(type="Decimal" value="7.9228162514264337000000000000")"},
        {"String", Variant::String("Grüße <&\"'> ;x"), R"(type="String" value="Grüße &lt;&amp;&quot;'> ;x")"},
        {"empty String", Variant::String(""), R"(type="String" value="")"},
        {"String with line break", Variant::String("a\r\nb\t"), R"(type="String" hex="610D0A6209")"},
        {"String in Windows-1252", Variant::String("\xE4"), R"(type="String" hex="E4")"},
        {"String with NUL", Variant::String(std::string("a\0b", 3)), R"(type="String" hex="610062")"},
        {"Empty", Variant(), R"(type="Empty")"},
        {"Null", Variant::Null(), R"(type="Null")"},
        {"ByteArray lbound 1", Variant::ByteArray({0x0A, 0xFF}, 1),
         R"(type="ByteArray" lbound="1" value="0AFF")"},
        {"empty ByteArray", Variant::ByteArray({}, 0), R"(type="ByteArray" lbound="0" value="")"},
        {"empty Array", Variant::Array({}, -5), R"(type="Array" lbound="-5")"},
    };
    for (const auto& c : cases) {
        PropertyBag bag;
        bag.WriteProperty("p", c.value);
        const std::string xml = SavePropertyBag(bag);
        EXPECT_NE(xml.find(std::string(R"(<Property name="p" )") + c.savedAs + " />"), std::string::npos)
            << c.name << "\n"
            << xml;
        const Variant read = RoundTrip(bag).ReadProperty("p");
        EXPECT_EQ(read.Type(), c.value.Type()) << c.name;
        EXPECT_TRUE(IdenticalValues(read, c.value)) << c.name;
    }
}

TEST(PropertyBagXmlTest, NestedArraysKeepBoundsKindsAndOrder) {
    const Variant inner = Variant::Array({Variant::Single(0.1f), Variant::ByteArray({1}, 1), Variant()}, 0);
    const Variant outer =
        Variant::Array({Variant::Integer(3), inner, Variant::Array({}, 1), Variant::Null()}, 1);
    PropertyBag bag;
    bag.WriteProperty("Z last written first", 1);
    bag.WriteProperty("v", outer);
    bag.WriteProperty("A", Variant::Integer(1));
    const PropertyBag loaded = RoundTrip(bag);
    EXPECT_EQ(loaded, bag);
    EXPECT_EQ(loaded.Names(), bag.Names());
    EXPECT_EQ(loaded.ReadProperty("v").Element(2).Element(1).Type(), VarType::ByteArray);
}

TEST(PropertyBagXmlTest, SavedFormIsStable) {
    PropertyBag bag;
    bag.WriteProperty("PHYS/TAG_DESC", "FT-101");
    bag.WriteProperty("PHYS/TAG_DESC.Unit", Variant::Integer(1349));
    bag.WriteProperty("List", Variant::Array({Variant::Integer(3)}, 1));
    bag.WriteProperty("odd\nname", 1);
    EXPECT_EQ(SavePropertyBag(bag),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<PropertyBag version=\"1\">\n"
              "  <Property name=\"PHYS/TAG_DESC\" type=\"String\" value=\"FT-101\" />\n"
              "  <Property name=\"PHYS/TAG_DESC.Unit\" type=\"Integer\" value=\"1349\" />\n"
              "  <Property name=\"List\" type=\"Array\" lbound=\"1\">\n"
              "    <Item type=\"Integer\" value=\"3\" />\n"
              "  </Property>\n"
              "  <Property nameHex=\"6F64640A6E616D65\" type=\"Long\" value=\"1\" />\n"
              "</PropertyBag>\n");
    EXPECT_EQ(RoundTrip(bag), bag);
}

TEST(PropertyBagXmlTest, ReadsHandWrittenVariants) {
    const char* xml = R"(<?xml version="1.0"?>
<!-- written by hand -->
<PropertyBag>
  <Property name="a" type="ByteArray" lbound="0" value="0a0b" note="ignored"/>
  <Property nameHex="62" type="Single" value="1E5"/>
  <Property name="c" type="String" value="x&#9;y"/>
</PropertyBag>)";
    PropertyBag bag;
    std::string error;
    ASSERT_TRUE(LoadPropertyBag(xml, bag, &error)) << error;
    EXPECT_EQ(bag.ReadProperty("a"), Variant::ByteArray({0x0A, 0x0B}, 0));
    EXPECT_EQ(bag.ReadProperty("b"), Variant::Single(1e5f));
    EXPECT_EQ(bag.ReadProperty("c"), Variant::String("x\ty"));
    EXPECT_EQ(RoundTrip(bag), bag) << "a text with a tab is saved in hex and comes back the same";
}

struct MalformedCase {
    const char* name;
    const char* xml;
    const char* message; // part of the error text
};

TEST(PropertyBagXmlTest, MalformedDocumentIsRejectedAndBagLeftUnchanged) {
    const MalformedCase cases[] = {
        {"not XML", "PropertyBag", "line 1, column 12: No document element"},
        {"empty", "", "line 1, column 1: "},
        {"unclosed", "<PropertyBag>\n  <Property name=\"a\" type=\"Long\" value=\"1\">", "line 2"},
        {"wrong root", "<Bag/>", "<PropertyBag>"},
        {"two roots", "<PropertyBag/><PropertyBag/>", "more than one"},
        {"other version", "<PropertyBag version=\"2\"/>", "version"},
        {"unknown element", "<PropertyBag>\n<Value name=\"a\"/></PropertyBag>",
         "line 2, column 2: unexpected element"},
        {"text", "<PropertyBag>hello</PropertyBag>", "unexpected text"},
        {"no name", "<PropertyBag><Property type=\"Long\" value=\"1\"/></PropertyBag>", "name"},
        {"both names", "<PropertyBag><Property name=\"a\" nameHex=\"61\" type=\"Empty\"/></PropertyBag>",
         "both"},
        {"bad nameHex", "<PropertyBag><Property nameHex=\"6\" type=\"Empty\"/></PropertyBag>", "hex"},
        {"no type", "<PropertyBag><Property name=\"a\" value=\"1\"/></PropertyBag>", "type"},
        {"unknown type", "<PropertyBag><Property name=\"a\" type=\"Object\"/></PropertyBag>", "unknown type"},
        {"no value", "<PropertyBag><Property name=\"a\" type=\"Long\"/></PropertyBag>", "value"},
        {"Integer overflow",
         "<PropertyBag><Property name=\"a\" type=\"Integer\" value=\"32768\"/></PropertyBag>", "Integer"},
        {"Byte negative", "<PropertyBag><Property name=\"a\" type=\"Byte\" value=\"-1\"/></PropertyBag>",
         "Byte"},
        {"Long with blank", "<PropertyBag><Property name=\"a\" type=\"Long\" value=\" 1\"/></PropertyBag>",
         "Long"},
        {"Long with plus", "<PropertyBag><Property name=\"a\" type=\"Long\" value=\"+1\"/></PropertyBag>",
         "Long"},
        {"Double garbage", "<PropertyBag><Property name=\"a\" type=\"Double\" value=\"1.5x\"/></PropertyBag>",
         "Double"},
        {"Double comma", "<PropertyBag><Property name=\"a\" type=\"Double\" value=\"1,5\"/></PropertyBag>",
         "Double"},
        {"Double out of range",
         "<PropertyBag><Property name=\"a\" type=\"Double\" value=\"1e999\"/></PropertyBag>", "Double"},
        {"Single out of range",
         "<PropertyBag><Property name=\"a\" type=\"Single\" value=\"1e39\"/></PropertyBag>", "Single"},
        {"nan spelled otherwise",
         "<PropertyBag><Property name=\"a\" type=\"Double\" value=\"nan\"/></PropertyBag>", "Double"},
        {"Boolean", "<PropertyBag><Property name=\"a\" type=\"Boolean\" value=\"-1\"/></PropertyBag>",
         "Boolean"},
        {"Decimal", "<PropertyBag><Property name=\"a\" type=\"Decimal\" value=\"1.2.3\"/></PropertyBag>",
         "Decimal"},
        {"Decimal too large",
         "<PropertyBag><Property name=\"a\" type=\"Decimal\" "
         "value=\"79228162514264337593543950336\"/></PropertyBag>",
         "Decimal"},
        {"odd hex",
         "<PropertyBag><Property name=\"a\" type=\"ByteArray\" lbound=\"0\" value=\"ABC\"/></PropertyBag>",
         "hex"},
        {"no lbound", "<PropertyBag><Property name=\"a\" type=\"ByteArray\" value=\"AB\"/></PropertyBag>",
         "lbound"},
        {"upper bound overflow",
         "<PropertyBag><Property name=\"a\" type=\"ByteArray\" lbound=\"2147483647\" "
         "value=\"ABCD\"/></PropertyBag>",
         "upper bound"},
        {"child of scalar",
         "<PropertyBag><Property name=\"a\" type=\"Long\" value=\"1\"><Item "
         "type=\"Empty\"/></Property></PropertyBag>",
         "child"},
        {"array child not Item",
         "<PropertyBag><Property name=\"a\" type=\"Array\" lbound=\"0\"><X/></Property></PropertyBag>",
         "unexpected element"},
        {"bad item",
         "<PropertyBag><Property name=\"a\" type=\"Array\" lbound=\"0\"><Item type=\"Long\" "
         "value=\"x\"/></Property></PropertyBag>",
         "Long"},
        {"name twice, other case",
         "<PropertyBag><Property name=\"a\" type=\"Empty\"/><Property name=\"A\" "
         "type=\"Empty\"/></PropertyBag>",
         "twice"},
        {"external entity",
         "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><PropertyBag>&e;</PropertyBag>",
         "unexpected text"},
    };
    for (const auto& c : cases) {
        PropertyBag bag;
        bag.WriteProperty("kept", Variant::Integer(7));
        const PropertyBag before = bag;
        std::string error;
        EXPECT_FALSE(LoadPropertyBag(c.xml, bag, &error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(bag, before) << c.name;
    }
}

std::string NestedArrays(int depth) {
    std::string xml = "<PropertyBag><Property name=\"a\" type=\"Array\" lbound=\"0\">";
    for (int i = 1; i < depth; ++i) {
        xml += "<Item type=\"Array\" lbound=\"0\">";
    }
    for (int i = 1; i < depth; ++i) {
        xml += "</Item>";
    }
    return xml + "</Property></PropertyBag>";
}

TEST(PropertyBagXmlTest, NestingIsLimitedAlikeOnSaveAndLoad) {
    PropertyBag bag;
    std::string error;
    EXPECT_TRUE(LoadPropertyBag(NestedArrays(MaxArrayNesting), bag, &error)) << error;
    EXPECT_EQ(RoundTrip(bag), bag);

    EXPECT_FALSE(LoadPropertyBag(NestedArrays(MaxArrayNesting + 1), bag, &error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;

    Variant deep = Variant::Array({}, 0);
    for (int i = 0; i < MaxArrayNesting; ++i) {
        deep = Variant::Array({deep}, 0);
    }
    PropertyBag tooDeep;
    tooDeep.WriteProperty("deep", deep);
    std::string xml = "unchanged";
    EXPECT_FALSE(SavePropertyBag(tooDeep, xml, &error));
    EXPECT_EQ(xml, "unchanged");
    EXPECT_NE(error.find("\"deep\""), std::string::npos) << error;
}

TEST(PropertyBagXmlTest, ObjectReferenceCannotBeSaved) {
    const Variant objects[] = {
        Variant::Object(std::make_shared<platform::com::Object>()),
        Variant::Object(nullptr),
        Variant::Array({Variant::Integer(1), Variant::Object(nullptr)}, 0),
    };
    for (const auto& value : objects) {
        PropertyBag bag;
        bag.WriteProperty("Host", value);
        std::string xml;
        std::string error;
        EXPECT_FALSE(SavePropertyBag(bag, xml, &error));
        EXPECT_NE(error.find("\"Host\" holds an object reference"), std::string::npos) << error;
        try {
            SavePropertyBag(bag);
            ADD_FAILURE() << "no error";
        } catch (const platform::com::ComError& e) {
            EXPECT_EQ(e.Number(), errCantStoreValue);
        }
    }
}

} // namespace
} // namespace platform::xml
