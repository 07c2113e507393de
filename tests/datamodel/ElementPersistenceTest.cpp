// Tests of the element's persistence: property bag, FDT parameter document and documentation node.
#include "datamodel/clsDataElement.h"

#include "blocks/units/clsPROFIBUSProfil3Units.h"
#include "platform/com/ComError.h"
#include "platform/com/PropertyBag.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataModel.h"
#include "platform/xml/PropertyBagXml.h"
#include "platform/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using datamodel::clsDataElement;
using platform::com::ComError;
using platform::com::DecimalValue;
using platform::com::PropertyBag;
using platform::com::Variant;
using platform::runtime::DTMContext;
using platform::xml::XmlDocument;
using platform::xml::XmlNode;

// The smallest model that gives elements a unit table: the built-in rows plus the model's extra rows.
class FakeModel : public platform::runtime::IPrivateDataModel, public datamodel::IUnitTableProvider {
public:
    FakeModel() { blocks::units::RegisterModelBuildUnits(Units); }
    blocks::units::clsPROFIBUSProfil3Units& PROFIBUSProfil3Units() override { return Units; }

    std::string IPrivateDataModel_DTMName() override { return {}; }
    std::string IPrivateDataModel_DTMVendor() override { return {}; }
    std::string IPrivateDataModel_DTMVersion() override { return {}; }
    Variant IPrivateDataModel_DTMDate() override { return {}; }
    std::string IPrivateDataModel_DTMDescriptor() override { return {}; }
    void IPrivateDataModel_CreateModel(DTMContext&) override {}
    void IPrivateDataModel_SetLanguage(DTMContext&, int32_t) override {}
    void IPrivateDataModel_DataChanged(const platform::runtime::ElementPtr&, DTMContext&) override {}
    void IPrivateDataModel_DataSetChanged(DTMContext&) override {}
    bool IPrivateDataModel_BuildTransactionRequest(DTMContext&, platform::runtime::TransactionRequest&, bool,
                                                   const platform::runtime::ElementPtr&) override {
        return false;
    }
    bool IPrivateDataModel_ReadTransactionResponse(DTMContext&, platform::runtime::TransactionRequest&, bool,
                                                   const platform::runtime::ElementPtr&) override {
        return false;
    }

    blocks::units::clsPROFIBUSProfil3Units Units;
};

constexpr int16_t unitKg = 1088;
constexpr int16_t unitM3PerH = 1349;

class PersistenceTest : public ::testing::Test {
protected:
    PersistenceTest() { context->Parameters().DataModel(model); }
    void TearDown() override { platform::com::SetUserDecimalSeparator('.'); }

    static std::shared_ptr<clsDataElement> MakeElement(int32_t valueType,
                                                       const std::string& name = "PHYS/TEST") {
        auto element = std::make_shared<clsDataElement>();
        element->Name = name;
        element->ValueType = valueType;
        return element;
    }

    std::shared_ptr<DTMContext> context = std::make_shared<DTMContext>();
    std::shared_ptr<FakeModel> model = std::make_shared<FakeModel>();
};

// ---- InitNew -------------------------------------------------------------------------------------------

TEST_F(PersistenceTest, InitNewTakesTheInitialValueAndUnit) {
    auto element = MakeElement(8);
    element->InitialValue = Variant(1.5f);
    element->nInitUnit = unitKg;
    element->TransientValue = Variant(9.0f);
    element->nTransientUnit = unitM3PerH;
    element->DeviceValue = Variant(8.0f);
    element->PersistentValue = Variant(7.0f);
    element->SetStatusFlag(0x21);
    EXPECT_TRUE(element->IPrivateDataElement_InitNew(Variant(), Variant()));
    EXPECT_EQ(element->TransientValue, Variant(1.5f));
    EXPECT_EQ(element->nTransientUnit, unitKg);
    EXPECT_TRUE(element->DeviceValue.IsEmpty());
    EXPECT_TRUE(element->PersistentValue.IsEmpty());
    EXPECT_EQ(element->StatusFlags(), 0x21);
}

// ---- Property bag round trips --------------------------------------------------------------------------

struct BagCase {
    const char* name;
    int32_t valueType;
    Variant value;
};

class PropertyBagRoundTrip : public PersistenceTest, public ::testing::WithParamInterface<BagCase> {};

TEST_P(PropertyBagRoundTrip, GivesBackTheSameVariant) {
    const BagCase& c = GetParam();
    auto writer = MakeElement(c.valueType);
    writer->TransientValue = c.value;
    writer->nTransientUnit = unitKg;
    writer->Validity(false);
    writer->ParamOptional(true);
    PropertyBag bag;
    ASSERT_TRUE(writer->IPrivateDataElement_WriteToPropBag(bag, *context));
    EXPECT_TRUE(platform::com::IdenticalValues(writer->PersistentValue, c.value));
    EXPECT_EQ(writer->nPersistentUnit, unitKg);

    // Through the project file's form, as the frame keeps it.
    PropertyBag restored;
    std::string error;
    ASSERT_TRUE(platform::xml::LoadPropertyBag(platform::xml::SavePropertyBag(bag), restored, &error))
        << error;

    auto reader = MakeElement(c.valueType);
    reader->InitialValue = Variant(int16_t{99});
    ASSERT_TRUE(reader->IPrivateDataElement_ReadFromPropBag(restored, *context));
    EXPECT_TRUE(platform::com::IdenticalValues(reader->TransientValue, c.value))
        << reader->TransientValue.TypeName() << " " << ::testing::PrintToString(reader->TransientValue);
    EXPECT_TRUE(platform::com::IdenticalValues(reader->PersistentValue, c.value));
    EXPECT_EQ(reader->nTransientUnit, unitKg);
    EXPECT_EQ(reader->nPersistentUnit, unitKg);
    EXPECT_FALSE(reader->Validity());
    EXPECT_TRUE(reader->ParamOptional());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyBagRoundTrip,
    ::testing::Values(
        BagCase{"Unsigned8", 2, Variant(uint8_t{7})}, BagCase{"Unsigned16", 3, Variant(int32_t{1000})},
        BagCase{"Unsigned24", 4, Variant(int32_t{16777215})}, BagCase{"Integer16", 5, Variant(int16_t{-5})},
        BagCase{"Integer24", 6, Variant(int32_t{-8})}, BagCase{"Integer32", 7, Variant(int32_t{-100000})},
        BagCase{"Float", 8, Variant(1.1f)}, BagCase{"FloatNaN", 8, Variant(std::nanf(""))},
        BagCase{"Double", 9, Variant(0.1)}, BagCase{"Boolean", 10, Variant(true)},
        BagCase{"Date", 11, Variant::Date(platform::com::MakeDate({2021, 3, 4, 5, 6, 7}))},
        BagCase{"String", 14, Variant("FT-101 \xC3\xA4")}, BagCase{"EmptyString", 14, Variant("")},
        BagCase{"Decimal", 15, Variant(DecimalValue(150, 2))},
        BagCase{"Unsigned32", 16, Variant(4000000000.0)},
        BagCase{"ByteArray", 1, Variant::ByteArray({0x01, 0xAB})}, BagCase{"EmptyNumeric", 8, Variant()},
        BagCase{"Record", 0, Variant()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PersistenceTest, WriteStoresHexUnitAndPersistedFlags) {
    auto element = MakeElement(1);
    element->TransientValue = Variant::ByteArray({0x01, 0xAB});
    element->nTransientUnit = 0;
    element->StatusFlags(0x4000 | 0x20 | 0x8 | 0x1);
    element->ParamOptional(true);
    PropertyBag bag;
    element->IPrivateDataElement_WriteToPropBag(bag, *context);
    EXPECT_EQ(bag.ReadProperty("PHYS/TEST"), Variant("01AB"));
    EXPECT_EQ(bag.ReadProperty("PHYS/TEST.Unit"), Variant(int16_t{0}));
    EXPECT_EQ(bag.ReadProperty("PHYS/TEST.Flags"), Variant(int32_t{0x03000008}));
}

TEST_F(PersistenceTest, MissingKeysGiveTheInitialState) {
    auto element = MakeElement(8);
    element->InitialValue = Variant(2.5f);
    element->nInitUnit = unitKg;
    element->nTransientUnit = unitM3PerH;
    element->PersistentValue = Variant(7.0f);
    element->nPersistentUnit = unitM3PerH;
    element->Validity(false);
    PropertyBag bag;
    EXPECT_TRUE(element->IPrivateDataElement_ReadFromPropBag(bag, *context));
    EXPECT_EQ(element->TransientValue, Variant(2.5f));
    EXPECT_EQ(element->nTransientUnit, unitKg);
    EXPECT_TRUE(element->Validity());
    EXPECT_EQ(element->PersistentValue, Variant(7.0f));
    EXPECT_EQ(element->nPersistentUnit, unitM3PerH);
}

// A stored unit without its value must not relabel the initial value, which is stated in the initial unit.
TEST_F(PersistenceTest, FallbackToInitialValueTakesTheInitialUnit) {
    struct Case {
        const char* name;
        int32_t valueType;
        bool storeValue;
        Variant stored;
    };
    for (const Case& c : {Case{"ValueMissing", 8, false, Variant()}, Case{"BadHex", 1, true, Variant("0Z")},
                          Case{"ByteArrayNotText", 1, true, Variant(5)}}) {
        auto element = MakeElement(c.valueType);
        element->InitialValue = Variant(int16_t{3});
        element->nInitUnit = unitKg;
        element->PersistentValue = Variant(int16_t{4});
        PropertyBag bag;
        bag.WriteProperty("PHYS/TEST.Unit", Variant(unitM3PerH));
        if (c.storeValue) {
            bag.WriteProperty("PHYS/TEST", c.stored);
        }
        EXPECT_TRUE(element->IPrivateDataElement_ReadFromPropBag(bag, *context)) << c.name;
        EXPECT_EQ(element->TransientValue, Variant(int16_t{3})) << c.name;
        EXPECT_EQ(element->nTransientUnit, unitKg) << c.name;
        EXPECT_EQ(element->PersistentValue, Variant(int16_t{4})) << c.name;
    }
}

TEST_F(PersistenceTest, EmptyStoredTextIsEmptyExceptForStrings) {
    for (const int32_t valueType : {2, 8, 9, 1, 14}) {
        auto element = MakeElement(valueType);
        PropertyBag bag;
        bag.WriteProperty("PHYS/TEST", Variant(""));
        element->IPrivateDataElement_ReadFromPropBag(bag, *context);
        if (valueType == 14) {
            EXPECT_EQ(element->TransientValue, Variant(""));
        } else {
            EXPECT_TRUE(element->TransientValue.IsEmpty()) << valueType;
        }
    }
}

struct UnitReadCase {
    const char* name;
    Variant stored;
    int16_t current;
    int16_t expected;
};

class StoredUnitTest : public PersistenceTest, public ::testing::WithParamInterface<UnitReadCase> {};

TEST_P(StoredUnitTest, ReadsTheUnitCode) {
    const UnitReadCase& c = GetParam();
    auto element = MakeElement(8);
    element->nInitUnit = 1001;
    element->nTransientUnit = c.current;
    PropertyBag bag;
    bag.WriteProperty("PHYS/TEST.Unit", c.stored);
    bag.WriteProperty("PHYS/TEST", Variant(1.0f));
    element->IPrivateDataElement_ReadFromPropBag(bag, *context);
    EXPECT_EQ(element->nTransientUnit, c.expected);
    EXPECT_EQ(element->nPersistentUnit, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredUnitTest,
                         ::testing::Values(UnitReadCase{"Integer", Variant(unitKg), 0, unitKg},
                                           UnitReadCase{"Byte", Variant(uint8_t{200}), 0, 200},
                                           UnitReadCase{"Text", Variant("kg"), 0, unitKg},
                                           UnitReadCase{"UnknownText", Variant("furlong"), unitKg, 0},
                                           UnitReadCase{"SharedTextKeepsCurrent", Variant("pH"), 1422, 1422},
                                           UnitReadCase{"SharedTextLowest", Variant("pH"), 0, 1274},
                                           UnitReadCase{"EmptyTextIsInitUnit", Variant(""), unitKg, 1001},
                                           UnitReadCase{"LongIsInitUnit", Variant(int32_t{1088}), 0, 1001},
                                           UnitReadCase{"DoubleIsInitUnit", Variant(1088.0), 0, 1001}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PersistenceTest, StoredFlagsKeepOnlyThePersistedBitsAndClearErrorCodes) {
    auto element = MakeElement(8);
    element->StatusFlags(0x1 | 0x4000 | 0x30000 | 0x500000);
    element->Validity(false);
    PropertyBag bag;
    bag.WriteProperty("PHYS/TEST.Flags", Variant(int32_t{0x7 | 0x8 | 0x01000000 | 0x02000000}));
    EXPECT_TRUE(element->IPrivateDataElement_ReadFromPropBag(bag, *context));
    EXPECT_EQ(element->StatusFlags(), 0x8 | 0x1);
    EXPECT_TRUE(element->Validity());
    EXPECT_TRUE(element->ParamOptional());
}

TEST_F(PersistenceTest, UnreadableFlagsFailAndLeaveTheFlagWord) {
    auto element = MakeElement(8);
    element->StatusFlags(0x4008);
    PropertyBag bag;
    bag.WriteProperty("PHYS/TEST.Flags", Variant("not a number"));
    EXPECT_FALSE(element->IPrivateDataElement_ReadFromPropBag(bag, *context));
    EXPECT_EQ(element->StatusFlags(), 0x4008);
    EXPECT_TRUE(element->Validity());
}

// ---- FDT parameter document ----------------------------------------------------------------------------

class DtmDocumentTest : public PersistenceTest {
protected:
    XmlNode NewNode(const std::string& name) {
        document = XmlDocument();
        EXPECT_TRUE(document.LoadXml("<fdt:DtmVariable name=\"" + name + "\"/>"));
        return document.DocumentElement();
    }
    std::string DisplayString() const {
        const auto value = document.DocumentElement().SelectSingleNode("fdt:Value/fdt:Display");
        return value.GetAttribute("string").value_or("<none>");
    }

    XmlDocument document;
};

struct DtmCase {
    const char* name;
    int32_t valueType;
    Variant value;
    int16_t unit;
    const char* text;
    char decimalSeparator = '.';
};

class DtmRoundTrip : public DtmDocumentTest, public ::testing::WithParamInterface<DtmCase> {};

TEST_P(DtmRoundTrip, WritesTheTextAndReadsTheTypedValue) {
    const DtmCase& c = GetParam();
    platform::com::SetUserDecimalSeparator(c.decimalSeparator);
    auto writer = MakeElement(c.valueType);
    writer->TransientValue = c.value;
    writer->nTransientUnit = c.unit;
    writer->RelIndex = 5;
    XmlNode node = NewNode("TEST");
    ASSERT_TRUE(writer->IPrivateDataElement_WriteToDtmVariable(node, *context));
    EXPECT_EQ(DisplayString(), c.text);

    auto reader = MakeElement(c.valueType);
    EXPECT_TRUE(reader->IPrivateDataElement_ReadFromDtmVariable(node, *context));
    EXPECT_EQ(reader->TransientValue, writer->GetTypedValue(c.value))
        << ::testing::PrintToString(reader->TransientValue);
    EXPECT_EQ(reader->nTransientUnit, c.unit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DtmRoundTrip,
    ::testing::Values(DtmCase{"FloatWithUnit", 8, Variant(12.5f), unitKg, "12.5[kg]"},
                      DtmCase{"FloatWithoutUnit", 8, Variant(12.5f), 0, "12.5"},
                      DtmCase{"FloatCommaLocale", 8, Variant(12.5f), unitKg, "12.5[kg]", ','},
                      DtmCase{"FloatSevenDigits", 8, Variant(1.1f), 0, "1.1"},
                      DtmCase{"FloatBelowOne", 8, Variant(0.5f), 0, ".5"},
                      DtmCase{"FloatNegativeBelowOne", 8, Variant(-0.25f), 0, "-.25"},
                      DtmCase{"DoubleLarge", 9, Variant(1e20), 0, "1E+20"},
                      DtmCase{"DoubleFifteenDigits", 9, Variant(0.1), 0, ".1"},
                      DtmCase{"DoubleCodeWithoutText", 9, Variant(3.0), 1995, "3[#1995]"},
                      DtmCase{"Unsigned8", 2, Variant(uint8_t{7}), 0, "7"},
                      DtmCase{"Integer16", 5, Variant(int16_t{-5}), 0, "-5"},
                      DtmCase{"Unsigned16", 3, Variant(int32_t{65535}), 0, "65535"},
                      DtmCase{"Integer24", 6, Variant(int32_t{-8388608}), 0, "-8388608"},
                      DtmCase{"Decimal", 15, Variant(DecimalValue(150, 2)), 0, "1.50"},
                      DtmCase{"Boolean", 10, Variant(true), 0, "true"},
                      DtmCase{"String", 14, Variant("FT-101"), 0, "FT-101"},
                      DtmCase{"ByteArray", 1, Variant::ByteArray({0x01, 0xAB}), 0, "01AB"},
                      DtmCase{"Unsigned32", 16, Variant(4294967295.0), 0, "4294967295"},
                      DtmCase{"Date", 11, Variant::Date(platform::com::MakeDate({2021, 3, 4, 5, 6, 7})), 0,
                              "2021-03-04T05:06:07"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DtmDocumentTest, WritesDescriptorAccessAndStatus) {
    auto element = MakeElement(8);
    element->Description = "Lower range value";
    element->Validity(false);
    XmlNode node = NewNode("TEST");
    element->IPrivateDataElement_WriteToDtmVariable(node, *context);
    EXPECT_EQ(node.GetAttribute("descriptor"), "Lower range value");
    EXPECT_EQ(node.GetAttribute("statusFlag"), "invalid");
    const XmlNode value = node.SelectSingleNode("fdt:Value");
    EXPECT_EQ(value.GetAttribute("readAccess"), "false");
    EXPECT_EQ(value.GetAttribute("writeAccess"), "false");
    EXPECT_EQ(DisplayString(), "");

    element->RelIndex = 0;
    element->Validity(true);
    node = NewNode("TEST");
    element->IPrivateDataElement_WriteToDtmVariable(node, *context);
    EXPECT_EQ(node.GetAttribute("statusFlag"), "ok");
    EXPECT_EQ(node.SelectSingleNode("fdt:Value").GetAttribute("readAccess"), "true");
}

struct DtmReadCase {
    const char* name;
    const char* elementName;
    const char* xml;
    bool result;
    Variant value; // expected transient value
    int16_t unit;  // expected unit
    bool validity;
};

class DtmReadTest : public DtmDocumentTest, public ::testing::WithParamInterface<DtmReadCase> {};

TEST_P(DtmReadTest, TakesWhatTheNodeHolds) {
    const DtmReadCase& c = GetParam();
    auto element = MakeElement(8, c.elementName);
    element->TransientValue = Variant(1.0f);
    element->nTransientUnit = unitM3PerH;
    element->Description = "old";
    ASSERT_TRUE(document.LoadXml(c.xml));
    EXPECT_EQ(element->IPrivateDataElement_ReadFromDtmVariable(document.DocumentElement(), *context),
              c.result);
    EXPECT_EQ(element->TransientValue, c.value);
    EXPECT_EQ(element->nTransientUnit, c.unit);
    EXPECT_EQ(element->Validity(), c.validity);
}

#define DTM_NODE(name, attrs, display)                                                                       \
    "<v name=\"" name "\" " attrs "><fdt:Value><fdt:Display string=\"" display "\"/></fdt:Value></v>"

INSTANTIATE_TEST_SUITE_P(
    Cases, DtmReadTest,
    ::testing::Values(DtmReadCase{"UnitAndValue", "PHYS/TAG_DESC", DTM_NODE("TAG_DESC", "", "3.25[kg]"), true,
                                  Variant(3.25f), unitKg, true},
                      DtmReadCase{"HashUnit", "PHYS/TAG_DESC", DTM_NODE("TAG_DESC", "", "3.25[#1995]"), true,
                                  Variant(3.25f), 1995, true},
                      DtmReadCase{"UnknownUnitKeepsCurrent", "PHYS/TAG_DESC",
                                  DTM_NODE("TAG_DESC", "", "3.25[furlong]"), true, Variant(3.25f), unitM3PerH,
                                  true},
                      DtmReadCase{"BadNumberStillSetsUnit", "PHYS/TAG_DESC",
                                  DTM_NODE("TAG_DESC", "", "abc[kg]"), false, Variant(1.0f), unitKg, true},
                      DtmReadCase{"NoUnitLeavesUnit", "PHYS/TAG_DESC", DTM_NODE("TAG_DESC", "", "2"), true,
                                  Variant(2.0f), unitM3PerH, true},
                      DtmReadCase{"FullPathMatches", "PHYS/TAG_DESC",
                                  DTM_NODE("PHYS/TAG_DESC", "statusFlag=\"invalid\"", "2"), true,
                                  Variant(2.0f), unitM3PerH, false},
                      DtmReadCase{"OtherElementOnlyStatus", "PHYS/STRATEGY",
                                  DTM_NODE("TAG_DESC", "statusFlag=\"invalid\"", "2"), false, Variant(1.0f),
                                  unitM3PerH, false},
                      DtmReadCase{"SuffixWithoutSlashDoesNotMatch", "PHYS/TAG_DESC",
                                  DTM_NODE("DESC", "", "2"), false, Variant(1.0f), unitM3PerH, true},
                      DtmReadCase{"OtherStatusTextLeavesValidity", "PHYS/TAG_DESC",
                                  DTM_NODE("TAG_DESC", "statusFlag=\"OK\"", "2"), true, Variant(2.0f),
                                  unitM3PerH, true},
                      DtmReadCase{"MissingDisplay", "PHYS/TAG_DESC", "<v name=\"TAG_DESC\"><fdt:Value/></v>",
                                  false, Variant(1.0f), unitM3PerH, true},
                      DtmReadCase{"MissingValue", "PHYS/TAG_DESC", "<v name=\"TAG_DESC\"/>", false,
                                  Variant(1.0f), unitM3PerH, true},
                      DtmReadCase{"MissingString", "PHYS/TAG_DESC",
                                  "<v name=\"TAG_DESC\"><fdt:Value><fdt:Display/></fdt:Value></v>", false,
                                  Variant(1.0f), unitM3PerH, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DtmDocumentTest, ReadTakesTheDescriptorOnlyWhenPresent) {
    auto element = MakeElement(14, "PHYS/TAG_DESC");
    element->Description = "old";
    ASSERT_TRUE(document.LoadXml(DTM_NODE("TAG_DESC", "descriptor=\"new\"", "x")));
    EXPECT_TRUE(element->IPrivateDataElement_ReadFromDtmVariable(document.DocumentElement(), *context));
    EXPECT_EQ(element->Description, "new");
    EXPECT_EQ(element->TransientValue, Variant("x"));
    ASSERT_TRUE(document.LoadXml(DTM_NODE("TAG_DESC", "", "y")));
    element->IPrivateDataElement_ReadFromDtmVariable(document.DocumentElement(), *context);
    EXPECT_EQ(element->Description, "new");
}

TEST_F(DtmDocumentTest, UnitTextIsOnlySplitOffForFloatTypes) {
    auto element = MakeElement(14, "PHYS/TAG_DESC");
    ASSERT_TRUE(document.LoadXml(DTM_NODE("TAG_DESC", "", "FT[kg]")));
    EXPECT_TRUE(element->IPrivateDataElement_ReadFromDtmVariable(document.DocumentElement(), *context));
    EXPECT_EQ(element->TransientValue, Variant("FT[kg]"));
    EXPECT_EQ(element->nTransientUnit, 0);
}

TEST_F(DtmDocumentTest, BadHashUnitFails) {
    auto element = MakeElement(8, "PHYS/TAG_DESC");
    element->nTransientUnit = unitKg;
    ASSERT_TRUE(document.LoadXml(DTM_NODE("TAG_DESC", "", "1.5[#x]")));
    EXPECT_THROW(element->IPrivateDataElement_ReadFromDtmVariable(document.DocumentElement(), *context),
                 ComError);
    EXPECT_EQ(element->nTransientUnit, unitKg);
}

// ---- FDT documentation ---------------------------------------------------------------------------------

struct DocCase {
    const char* name;
    int32_t valueType;
    Variant value;
    int16_t unit;
    const char* valueList;
    const char* display;
    char decimalSeparator = '.';
};

class DocumentationTest : public DtmDocumentTest, public ::testing::WithParamInterface<DocCase> {};

TEST_P(DocumentationTest, WritesTheDisplayText) {
    const DocCase& c = GetParam();
    platform::com::SetUserDecimalSeparator(c.decimalSeparator);
    auto element = MakeElement(c.valueType);
    element->TransientValue = c.value;
    element->nTransientUnit = c.unit;
    element->ValueList = c.valueList;
    element->Label = "Tag";
    element->Description = "Tag of the device";
    XmlNode node = NewNode("TEST");
    ASSERT_TRUE(element->IPrivateDataElement_WriteToDocVariable(node, *context));
    EXPECT_EQ(node.GetAttribute("fdt:display"), c.display);
    EXPECT_EQ(node.GetAttribute("fdt:name"), "Tag");
    EXPECT_EQ(node.GetAttribute("fdt:descriptor"), "Tag of the device");
    EXPECT_EQ(node.GetAttribute("fdt:statusFlag"), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentationTest,
    ::testing::Values(DocCase{"FloatWholeNumber", 8, Variant(2.0f), 0, "", "2.0"},
                      DocCase{"FloatThreeDecimals", 8, Variant(1.23456f), 0, "", "1.235"},
                      DocCase{"DoubleWithUnit", 9, Variant(1.23456), unitKg, "", "1.235 [kg]"},
                      DocCase{"FloatCommaLocale", 8, Variant(2.5f), unitKg, "", "2,5 [kg]", ','},
                      DocCase{"ListEntry", 2, Variant(uint8_t{1}), 0, "0:Off|1:On", "On"},
                      DocCase{"ListWithoutEntry", 5, Variant(int16_t{7}), 0, "0:Off|1:On", ""},
                      DocCase{"NoListIsTheValue", 3, Variant(int32_t{7}), 0, "", "7"},
                      DocCase{"Unsigned32AboveLongRange", 16, Variant(4294967295.0), 0, "-1:All|1:One",
                              "All"},
                      DocCase{"Unsigned32InLongRange", 16, Variant(1.0), 0, "-1:All|1:One", "One"},
                      DocCase{"StringIsTheValue", 14, Variant("FT-101"), 0, "0:x", "FT-101"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
