// Tests of the data element: flag word, ranges, typed values, input and change checks, units, parents and the
// upload/download/command tests.
#include "datamodel/clsDataElement.h"

#include "blocks/units/clsPROFIBUSProfil3Units.h"
#include "platform/com/ComError.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using datamodel::clsDataElement;
using platform::com::ComError;
using platform::com::DecimalValue;
using platform::com::Variant;
using platform::runtime::DTMContext;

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
constexpr int16_t unitSecond = 1054;
constexpr int16_t unitM3PerS = 1347;
constexpr int16_t unitM3PerH = 1349;
constexpr int16_t unitUnknown = 1998;

class ElementTest : public ::testing::Test {
protected:
    ElementTest() { context->Parameters().DataModel(model); }

    static std::shared_ptr<clsDataElement> MakeElement(int32_t valueType, int32_t length = -1) {
        auto element = std::make_shared<clsDataElement>();
        element->Name = "PHYS/TEST";
        element->ValueType = valueType;
        element->ValueTypeLength = length;
        return element;
    }

    std::shared_ptr<DTMContext> context = std::make_shared<DTMContext>();
    std::shared_ptr<FakeModel> model = std::make_shared<FakeModel>();
};

// ---- Construction and flag word ------------------------------------------------------------------------

TEST_F(ElementTest, NewElementHasTheConstructionState) {
    const clsDataElement element;
    EXPECT_EQ(element.StatusFlags(), 0);
    EXPECT_TRUE(element.Validity());
    EXPECT_FALSE(element.ParamOptional());
    EXPECT_FALSE(element.ParamDynamic());
    EXPECT_EQ(element.Slot, -1);
    EXPECT_EQ(element.index, -1);
    EXPECT_EQ(element.BlockType, datamodel::pbfNoneBlock);
    EXPECT_EQ(element.BlockNumber, -1);
    EXPECT_EQ(element.RelIndex, -1);
    EXPECT_EQ(element.DataPosition, -1);
    EXPECT_EQ(element.ValueTypeLength, -1);
    EXPECT_EQ(element.AccessMask, 255);
    EXPECT_EQ(element.RequiredUserLevel, 1);
    EXPECT_EQ(element.ControlType(), 0);
    EXPECT_TRUE(element.TransientValue.IsEmpty());
}

struct FlagCase {
    const char* name;
    bool initialValidity;
    bool initialOptional;
    std::vector<std::pair<char, int32_t>> steps; // 'W' write, 'S' set, 'C' clear
    int32_t expectedFlags;
    bool expectedValidity;
    bool expectedOptional;
};

class FlagWordTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagWordTest, ProtectedGroupIsHiddenAndKept) {
    const FlagCase& c = GetParam();
    clsDataElement element;
    element.Validity(c.initialValidity);
    element.ParamOptional(c.initialOptional);
    for (const auto& [op, value] : c.steps) {
        if (op == 'W') {
            element.StatusFlags(value);
        } else if (op == 'S') {
            element.SetStatusFlag(value);
        } else {
            element.ClearStatusFlag(value);
        }
    }
    EXPECT_EQ(element.StatusFlags(), c.expectedFlags);
    EXPECT_EQ(element.IPrivateDataElement_StatusFlags(), c.expectedFlags);
    EXPECT_EQ(element.Validity(), c.expectedValidity);
    EXPECT_EQ(element.ParamOptional(), c.expectedOptional);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlagWordTest,
    ::testing::Values(
        FlagCase{"WriteAllOnes", true, false, {{'W', -1}}, static_cast<int32_t>(0xF0FFFFFF), true, false},
        FlagCase{"WriteZeroKeepsValidity", true, true, {{'W', 0}}, 0, true, true},
        FlagCase{"WriteCannotSetValidity", false, false, {{'W', 0x01000004}}, 0x4, false, false},
        FlagCase{"SetProtectedChangesNothing", false, false, {{'S', 0x01000000}}, 0, false, false},
        FlagCase{"ClearProtectedChangesNothing", true, true, {{'C', 0x03000000}}, 0, true, true},
        FlagCase{"SetAndClearOrdinaryBits", true, false, {{'S', 0x25}, {'C', 0x4}}, 0x21, true, false},
        FlagCase{"SetMixedKeepsOnlyOrdinaryPart", true, false, {{'S', 0x0F004000}}, 0x4000, true, false},
        FlagCase{"ClearAllKeepsGroup", true, true, {{'W', 0x3F}, {'C', -1}}, 0, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlagWord, ParamDynamicIsVisibleInStatusFlags) {
    clsDataElement element;
    element.ParamDynamic(true);
    EXPECT_EQ(element.StatusFlags(), 0x2);
    element.StatusFlags(0);
    EXPECT_FALSE(element.ParamDynamic());
}

TEST(FlagWord, InterfaceWriteIsTheProtectedWrite) {
    clsDataElement element;
    element.IPrivateDataElement_StatusFlags(0);
    EXPECT_TRUE(element.Validity());
}

// ---- Ranges --------------------------------------------------------------------------------------------

TEST(Ranges, MissingRangeGivesFalseAndEmptyBounds) {
    clsDataElement element;
    Variant minValue = 1;
    Variant maxValue = 2;
    EXPECT_FALSE(element.GetRange(0, minValue, maxValue));
    EXPECT_TRUE(minValue.IsEmpty());
    EXPECT_TRUE(maxValue.IsEmpty());
    EXPECT_FALSE(element.GetRange(-1, minValue, maxValue));
}

TEST(Ranges, SetGrowsTheListsAndKeepsEarlierRanges) {
    clsDataElement element;
    element.SetRange(0, 0, 10);
    element.SetRange(2, Variant(), 30);
    Variant minValue;
    Variant maxValue;
    ASSERT_TRUE(element.GetRange(0, minValue, maxValue));
    EXPECT_EQ(minValue, Variant(0));
    EXPECT_EQ(maxValue, Variant(10));
    EXPECT_FALSE(element.GetRange(1, minValue, maxValue));
    ASSERT_TRUE(element.GetRange(2, minValue, maxValue));
    EXPECT_TRUE(minValue.IsEmpty());
    EXPECT_EQ(maxValue, Variant(30));
}

TEST(Ranges, NegativeIndexIsIgnored) {
    clsDataElement element;
    element.SetRange(-1, 1, 2);
    Variant minValue;
    Variant maxValue;
    EXPECT_FALSE(element.GetRange(0, minValue, maxValue));
}

TEST(Ranges, RemovalShiftsLaterRangesDown) {
    clsDataElement element;
    element.SetRange(0, 0, 10);
    element.SetRange(1, 20, 30);
    element.SetRange(2, 40, 50);
    element.SetRange(1, Variant(), Variant());
    Variant minValue;
    Variant maxValue;
    ASSERT_TRUE(element.GetRange(1, minValue, maxValue));
    EXPECT_EQ(minValue, Variant(40));
    EXPECT_EQ(maxValue, Variant(50));
    EXPECT_FALSE(element.GetRange(2, minValue, maxValue));
    ASSERT_TRUE(element.GetRange(0, minValue, maxValue));
    EXPECT_EQ(maxValue, Variant(10));
}

TEST(Ranges, RemovalOfAMissingRangeChangesNothing) {
    clsDataElement element;
    element.SetRange(0, 0, 10);
    element.SetRange(5, Variant(), Variant());
    Variant minValue;
    Variant maxValue;
    EXPECT_TRUE(element.GetRange(0, minValue, maxValue));
    EXPECT_FALSE(element.GetRange(1, minValue, maxValue));
}

// ---- GetTypedValue -------------------------------------------------------------------------------------

struct TypedCase {
    const char* name;
    int32_t valueType;
    Variant input;
    Variant expected;
    char decimalSeparator = '.';
};

class TypedValueTest : public ::testing::TestWithParam<TypedCase> {
protected:
    void TearDown() override { platform::com::SetUserDecimalSeparator('.'); }
};

TEST_P(TypedValueTest, ConvertsToTheValueType) {
    const TypedCase& c = GetParam();
    platform::com::SetUserDecimalSeparator(c.decimalSeparator);
    clsDataElement element;
    element.ValueType = c.valueType;
    const Variant result = element.GetTypedValue(c.input);
    EXPECT_EQ(result, c.expected) << "kind " << result.TypeName();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypedValueTest,
    ::testing::Values(TypedCase{"EmptyStaysEmpty", 2, Variant(), Variant()},
                      TypedCase{"NullStaysNull", 2, Variant::Null(), Variant::Null()},
                      TypedCase{"RecordGivesEmpty", 0, Variant(5), Variant()},
                      TypedCase{"ByteArrayUnchanged", 1, Variant::ByteArray({1, 2}, 1),
                                Variant::ByteArray({1, 2}, 1)},
                      TypedCase{"ByteArrayFromHex", 1, Variant("01ab"), Variant::ByteArray({0x01, 0xAB})},
                      TypedCase{"ByteArrayBadHexIsNull", 1, Variant("0G"), Variant::Null()},
                      TypedCase{"ByteArrayEmptyTextIsEmpty", 1, Variant(""), Variant()},
                      TypedCase{"ByteArrayFromNumberIsNull", 1, Variant(5), Variant::Null()},
                      TypedCase{"Unsigned8FromText", 2, Variant("200"), Variant(uint8_t{200})},
                      TypedCase{"Unsigned8HalfToEven", 2, Variant(2.5), Variant(uint8_t{2})},
                      TypedCase{"Unsigned8HalfUpToEven", 2, Variant(3.5), Variant(uint8_t{4})},
                      TypedCase{"Unsigned8Overflow", 2, Variant("300"), Variant::Null()},
                      TypedCase{"Unsigned8Negative", 2, Variant(-1), Variant::Null()},
                      TypedCase{"Unsigned8NotANumber", 2, Variant("abc"), Variant::Null()},
                      TypedCase{"Unsigned16IsLongBeyondItsType", 3, Variant(70000), Variant(int32_t{70000})},
                      TypedCase{"Unsigned24FromDouble", 4, Variant(1.5), Variant(int32_t{2})},
                      TypedCase{"Integer16", 5, Variant(-2.5), Variant(int16_t{-2})},
                      TypedCase{"Integer16Overflow", 5, Variant(40000), Variant::Null()},
                      TypedCase{"Integer32Overflow", 7, Variant(3e9), Variant::Null()},
                      TypedCase{"FloatFromDouble", 8, Variant(0.1), Variant(0.1f)},
                      TypedCase{"FloatTextWithPoint", 8, Variant("12.5"), Variant(12.5f)},
                      TypedCase{"FloatTextWithPointInCommaLocale", 8, Variant("12.5"), Variant(12.5f), ','},
                      TypedCase{"FloatTextWithCommaInCommaLocale", 8, Variant("12,5"), Variant(12.5f), ','},
                      TypedCase{"FloatUnreadableTextWithPointIsZero", 8, Variant("x.5"), Variant(0.0f)},
                      TypedCase{"FloatTrailingGarbageAfterNumber", 8, Variant(" -1.5e2kg"), Variant(-150.0f)},
                      TypedCase{"FloatTextWithoutPointNotANumber", 8, Variant("abc"), Variant::Null()},
                      TypedCase{"FloatOverflow", 8, Variant("1.0e40"), Variant::Null()},
                      TypedCase{"DoubleText", 9, Variant("2.5e3"), Variant(2500.0)},
                      TypedCase{"DoubleFromSingle", 9, Variant(0.5f), Variant(0.5)},
                      TypedCase{"BooleanFromNumber", 10, Variant(0), Variant(false)},
                      TypedCase{"BooleanFromText", 10, Variant("True"), Variant(true)},
                      TypedCase{"DateFromText", 11, Variant("2020-01-02"),
                                Variant::Date(platform::com::MakeDate({2020, 1, 2, 0, 0, 0}))},
                      TypedCase{"StringFromNumber", 14, Variant(12), Variant("12")},
                      TypedCase{"DecimalFromText", 15, Variant("1.5"), Variant(DecimalValue(15, 1))},
                      TypedCase{"Unsigned32IsDouble", 16, Variant("4294967295"), Variant(4294967295.0)},
                      TypedCase{"UnknownTypeIsNull", 17, Variant(1), Variant::Null()}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- CalcParamErrorFlags -------------------------------------------------------------------------------

struct RangeDef {
    Variant minValue;
    Variant maxValue;
};

struct ErrorCase {
    const char* name;
    int32_t valueType;
    int32_t length;
    std::vector<RangeDef> ranges;
    int16_t transientUnit;
    int16_t initUnit;
    Variant value;
    int32_t expected;
};

class ErrorFlagsTest : public ElementTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorFlagsTest, GivesTheInputErrorCode) {
    const ErrorCase& c = GetParam();
    auto element = MakeElement(c.valueType, c.length);
    for (size_t k = 0; k < c.ranges.size(); ++k) {
        element->SetRange(static_cast<int32_t>(k), c.ranges[k].minValue, c.ranges[k].maxValue);
    }
    element->nTransientUnit = c.transientUnit;
    element->nInitUnit = c.initUnit;
    EXPECT_EQ(element->CalcParamErrorFlags(*context, c.value), c.expected);
}

const std::vector<RangeDef> printable = {{32, 126}};
const std::vector<RangeDef> twoRanges = {{0, 10}, {20, 30}};
const std::vector<RangeDef> upToOne = {{0, 1}};
const std::vector<RangeDef> upToTen = {{0, 10}};

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorFlagsTest,
    ::testing::Values(
        ErrorCase{"RecordAcceptsNull", 0, -1, {}, 0, 0, Variant::Null(), 0},
        ErrorCase{"NullIsNotANumber", 2, -1, {}, 0, 0, Variant::Null(), 0x2000},
        ErrorCase{"Unsigned8TextTooLarge", 2, -1, {}, 0, 0, Variant("300"), 0x4000},
        ErrorCase{"Unsigned8Letters", 2, -1, {}, 0, 0, Variant("abc"), 0x2000},
        ErrorCase{"Unsigned8Max", 2, -1, {}, 0, 0, Variant(255), 0},
        ErrorCase{"Unsigned8Negative", 2, -1, {}, 0, 0, Variant(-1), 0x4000},
        ErrorCase{"EmptyIsNumeric", 2, -1, {}, 0, 0, Variant(), 0},
        ErrorCase{"Integer16Above", 5, -1, {}, 0, 0, Variant(32768), 0x4000},
        ErrorCase{"Integer16Lowest", 5, -1, {}, 0, 0, Variant(-32768), 0},
        ErrorCase{"Integer24Above", 6, -1, {}, 0, 0, Variant(8388608), 0x4000},
        ErrorCase{"Unsigned32Max", 16, -1, {}, 0, 0, Variant(4294967295.0), 0},
        ErrorCase{"Unsigned32Above", 16, -1, {}, 0, 0, Variant(4294967296.0), 0x4000},
        ErrorCase{"FloatAboveLimit", 8, -1, {}, 0, 0, Variant(3.5e38), 0x4000},
        ErrorCase{"FloatNaNIsAccepted", 8, -1, upToTen, 0, 0, Variant(std::nan("")), 0},
        ErrorCase{
            "DoubleInfinityIsAccepted", 9, -1, {}, 0, 0, Variant(std::numeric_limits<double>::infinity()), 0},
        ErrorCase{"DecimalText", 15, -1, {}, 0, 0, Variant("1.5"), 0},
        ErrorCase{"BooleanSkipsNumericTest", 10, -1, {}, 0, 0, Variant("abc"), 0},
        ErrorCase{"ByteArrayAcceptsAnything", 1, -1, {}, 0, 0, Variant("zz"), 0},
        ErrorCase{"TextTooLong", 14, 8, {}, 0, 0, Variant("123456789"), 0x5000},
        ErrorCase{"TextLengthCountsCharacters", 14, 3, {}, 0, 0, Variant("\xC3\xA4\xC3\xB6\xC3\xBC"), 0},
        ErrorCase{"TextWithoutLengthLimit", 14, 0, {}, 0, 0, Variant("a very long text"), 0},
        ErrorCase{"TabOutsidePrintableRange", 14, 8, printable, 0, 0, Variant("a\tb"), 0x6000},
        ErrorCase{"TabWithoutRanges", 14, 8, {}, 0, 0, Variant("a\tb"), 0},
        ErrorCase{
            "EuroSignHasItsCodePageCode", 14, 8, {{128, 128}, {32, 126}}, 0, 0, Variant("\xE2\x82\xAC"), 0},
        ErrorCase{"CharacterOutsideCodePage", 14, 8, {{0, 255}}, 0, 0, Variant("\xCE\xA9"), 0x6000},
        ErrorCase{"TextLengthBeforeCharacters", 14, 2, printable, 0, 0, Variant("\t\t\t"), 0x5000},
        ErrorCase{"BetweenTwoRanges", 7, -1, twoRanges, 0, 0, Variant(15), 0x4000},
        ErrorCase{"InSecondRange", 7, -1, twoRanges, 0, 0, Variant(25), 0},
        ErrorCase{"OnUpperBound", 7, -1, twoRanges, 0, 0, Variant(10), 0},
        ErrorCase{"NumericTextInRange", 7, -1, twoRanges, 0, 0, Variant("25"), 0},
        ErrorCase{"OpenLowerBound", 7, -1, {{Variant(), 10}}, 0, 0, Variant(-1000), 0},
        ErrorCase{"ConvertedIntoRange", 8, -1, upToOne, unitM3PerH, unitM3PerS, Variant(3600.0f), 0},
        ErrorCase{"ConvertedOutOfRange", 8, -1, upToOne, unitM3PerH, unitM3PerS, Variant(3601.0f), 0x4000},
        ErrorCase{"SameUnitsNotConverted", 8, -1, upToOne, unitM3PerH, unitM3PerH, Variant(3600.0f), 0x4000},
        ErrorCase{"TypeLimitOnUnconvertedValue", 2, -1, upToOne, unitM3PerH, unitM3PerS, Variant(3600),
                  0x4000},
        ErrorCase{"ConvertedSmallValueInRange", 2, -1, upToOne, unitM3PerH, unitM3PerS, Variant(200), 0},
        ErrorCase{"UnknownTransientUnitNotConverted", 8, -1, upToOne, unitUnknown, unitM3PerS, Variant(5.0f),
                  0x4000},
        ErrorCase{
            "UnknownInitUnitNotConverted", 8, -1, {{0, 4000}}, unitM3PerH, unitUnknown, Variant(3600.0f), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ElementTest, ErrorFlagsNeedTheUnitTableOnlyToConvert) {
    auto element = MakeElement(8);
    element->nTransientUnit = unitM3PerH;
    element->nInitUnit = unitM3PerS;
    DTMContext bare;
    EXPECT_EQ(element->CalcParamErrorFlags(bare, Variant("abc")), 0x2000);
    EXPECT_THROW(element->CalcParamErrorFlags(bare, Variant(1.0f)), ComError);
}

// ---- CalcParamStatusFlags ------------------------------------------------------------------------------

struct StatusCase {
    const char* name;
    Variant persistent;
    int16_t persistentUnit;
    Variant device;
    int16_t deviceUnit;
    Variant initial;
    int16_t initUnit;
    int16_t transientUnit;
    Variant newValue;
    int32_t expected;
};

class StatusFlagsTest : public ElementTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusFlagsTest, ComparesWithTheReferenceValue) {
    const StatusCase& c = GetParam();
    auto element = MakeElement(8);
    element->PersistentValue = c.persistent;
    element->nPersistentUnit = c.persistentUnit;
    element->DeviceValue = c.device;
    element->nDeviceUnit = c.deviceUnit;
    element->InitialValue = c.initial;
    element->nInitUnit = c.initUnit;
    element->nTransientUnit = c.transientUnit;
    EXPECT_EQ(element->CalcParamStatusFlags(*context, c.newValue), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusFlagsTest,
    ::testing::Values(
        StatusCase{"InitialEqual", {}, 0, {}, 0, Variant(5.0f), unitKg, unitKg, Variant(5.0f), 0},
        StatusCase{"InitialEqualAcrossKinds", {}, 0, {}, 0, Variant(1.1f), 0, 0, Variant(1.1), 0},
        StatusCase{"InitialDiffers", {}, 0, {}, 0, Variant(5.0f), unitKg, unitKg, Variant(6.0f), 4},
        StatusCase{"InitialOtherUnit", {}, 0, {}, 0, Variant(5.0f), unitKg, unitSecond, Variant(5.0f), 4},
        StatusCase{"EmptyIsNotZero", {}, 0, {}, 0, Variant(0), 0, 0, Variant(), 4},
        StatusCase{"DeviceIsReference",
                   {},
                   0,
                   Variant(7.0f),
                   unitKg,
                   Variant(5.0f),
                   unitKg,
                   unitKg,
                   Variant(7.0f),
                   0},
        StatusCase{
            "DeviceDiffers", {}, 0, Variant(7.0f), unitKg, Variant(5.0f), unitKg, unitKg, Variant(5.0f), 4},
        StatusCase{"DeviceOtherUnit",
                   {},
                   0,
                   Variant(7.0f),
                   unitSecond,
                   Variant(5.0f),
                   unitKg,
                   unitKg,
                   Variant(7.0f),
                   4},
        StatusCase{"DeviceUnitOutsideConvertingRange",
                   {},
                   0,
                   Variant(7.0f),
                   950,
                   Variant(5.0f),
                   unitKg,
                   unitKg,
                   Variant(7.0f),
                   0},
        StatusCase{"PersistentBeforeDevice", Variant(8.0f), unitKg, Variant(7.0f), unitKg, Variant(5.0f),
                   unitKg, unitKg, Variant(8.0f), 0},
        StatusCase{"PersistentOtherUnit",
                   Variant(8.0f),
                   unitSecond,
                   Variant(8.0f),
                   unitKg,
                   {},
                   0,
                   unitKg,
                   Variant(8.0f),
                   4},
        StatusCase{
            "PersistentNoUnitAgreesWithAny", Variant(8.0f), 0, {}, 0, {}, 0, unitKg, Variant(8.0f), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ElementTest, RecordIsNeverChanged) {
    auto element = MakeElement(0);
    element->InitialValue = Variant(1);
    EXPECT_EQ(element->CalcParamStatusFlags(*context, Variant(2)), 0);
}

// ---- UnitString ----------------------------------------------------------------------------------------

struct UnitReadCase {
    const char* name;
    int16_t code;
    const char* text;
};

class UnitStringReadTest : public ElementTest, public ::testing::WithParamInterface<UnitReadCase> {};

TEST_P(UnitStringReadTest, ReadsAndRestoresTheCode) {
    const UnitReadCase& c = GetParam();
    auto element = MakeElement(8);
    element->nTransientUnit = c.code;
    const std::string text = element->UnitString(*context);
    EXPECT_EQ(text, c.text);
    element->UnitString(*context, text);
    EXPECT_EQ(element->nTransientUnit, c.code);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnitStringReadTest,
                         ::testing::Values(UnitReadCase{"NoUnit", 0, ""},
                                           UnitReadCase{"Kilogram", unitKg, "kg"},
                                           UnitReadCase{"EmptyTextRow", 1995, "#1995"},
                                           UnitReadCase{"UnregisteredCode", 950, "#950"},
                                           UnitReadCase{"SharedTextHigherCode", unitSecond, "s"},
                                           UnitReadCase{"SharedTextLowerCode", 900, "s"},
                                           UnitReadCase{"PhHigherCode", 1422, "pH"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnitWriteCase {
    const char* name;
    int16_t current;
    const char* text;
    int16_t expected;
};

class UnitStringWriteTest : public ElementTest, public ::testing::WithParamInterface<UnitWriteCase> {};

TEST_P(UnitStringWriteTest, SetsTheCode) {
    const UnitWriteCase& c = GetParam();
    auto element = MakeElement(8);
    element->nTransientUnit = c.current;
    element->TransientValue = Variant(2.0f);
    element->UnitString(*context, c.text);
    EXPECT_EQ(element->nTransientUnit, c.expected);
    EXPECT_EQ(element->TransientValue, Variant(2.0f));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnitStringWriteTest,
                         ::testing::Values(UnitWriteCase{"HashCode", 0, "#1349", 1349},
                                           UnitWriteCase{"Text", 0, "kg", unitKg},
                                           UnitWriteCase{"TrimmedText", 0, " kg ", unitKg},
                                           UnitWriteCase{"UnknownTextGivesNoUnit", unitKg, "furlong", 0},
                                           UnitWriteCase{"SharedTextLowestCode", 0, "pH", 1274},
                                           UnitWriteCase{"SharedTextKeepsCurrentCode", 1422, "pH", 1422},
                                           UnitWriteCase{"OtherTextLeavesCurrentCode", 1422, "kg", unitKg}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ElementTest, UnitStringHashWithoutWholeNumberFails) {
    auto element = MakeElement(8);
    element->nTransientUnit = unitKg;
    for (const char* text : {"#", "#12x", "#1.5", "#abc"}) {
        try {
            element->UnitString(*context, text);
            ADD_FAILURE() << text << " was accepted";
        } catch (const ComError& error) {
            EXPECT_EQ(error.Number(), platform::com::errTypeMismatch) << text;
        }
        EXPECT_EQ(element->nTransientUnit, unitKg) << text;
    }
    EXPECT_THROW(element->UnitString(*context, "#70000"), ComError);
    EXPECT_EQ(element->nTransientUnit, unitKg);
}

// ---- GetParentParameter --------------------------------------------------------------------------------

TEST_F(ElementTest, ParentIsTheRecordNode) {
    for (const char* name : {"PHYS/", "PHYS/MODE_BLK/"}) {
        auto node = std::make_shared<clsDataElement>();
        node->Name = name;
        context->Parameters().Add(node);
    }
    struct Case {
        const char* name;
        const char* parent; // nullptr: none
    };
    for (const Case& c : {Case{"PHYS/MODE_BLK/Actual", "PHYS/MODE_BLK/"}, Case{"PHYS/MODE_BLK/", "PHYS/"},
                          Case{"TAG", nullptr}, Case{"/TAG", nullptr}, Case{"TRANS/1/X", nullptr},
                          Case{"", nullptr}, Case{"/", nullptr}}) {
        clsDataElement element;
        element.Name = c.name;
        const auto parent = element.GetParentParameter(context->Parameters());
        if (c.parent == nullptr) {
            EXPECT_EQ(parent, nullptr) << c.name;
        } else {
            ASSERT_NE(parent, nullptr) << c.name;
            EXPECT_EQ(parent->Name, c.parent);
        }
    }
}

// ---- Upload, download, command -------------------------------------------------------------------------

struct AccessCase {
    const char* name;
    int32_t mode;
    bool extraAccess;
    Variant writeLocking;
    int32_t userLevel;
    int32_t requiredLevel;
    bool upload;
    bool download;
    bool command;
};

class AccessTest : public ElementTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(AccessTest, DecidesUploadDownloadAndCommand) {
    const AccessCase& c = GetParam();
    auto lock = std::make_shared<clsDataElement>();
    lock->Name = "PHYS/WRITE_LOCKING";
    lock->TransientValue = c.writeLocking;
    context->Parameters().Add(lock);
    context->User().UserLevel = c.userLevel;
    auto element = MakeElement(7);
    element->ElementMode = c.mode;
    element->ExtraAccess = c.extraAccess;
    element->RequiredUserLevel = c.requiredLevel;
    EXPECT_EQ(element->IPrivateDataElement_IsUploadParam(*context), c.upload);
    EXPECT_EQ(element->IPrivateDataElement_IsDownloadParam(*context), c.download);
    EXPECT_EQ(element->IPrivateDataElement_IsDeviceCommand(*context), c.command);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccessTest,
    ::testing::Values(
        AccessCase{"UploadOnly", 145, false, Variant(2457), 1, 1, true, false, false},
        AccessCase{"UploadAndDownload", 147, false, Variant(2457), 1, 1, true, true, false},
        AccessCase{"DownloadNeedsUserLevel", 147, false, Variant(2457), 2, 3, true, false, false},
        AccessCase{"ExtraAccessLocked", 147, true, Variant(2457), 3, 1, true, false, false},
        AccessCase{"ExtraAccessUnlocked", 147, true, Variant(52417), 3, 1, true, true, false},
        AccessCase{"ExtraAccessUnlockedAsText", 147, true, Variant("52417"), 3, 1, true, true, false},
        AccessCase{"ExtraAccessNullLock", 147, true, Variant::Null(), 3, 1, true, false, false},
        AccessCase{"ExtraAccessUnlockedLowUser", 147, true, Variant(52417), 1, 2, true, false, false},
        AccessCase{"DownloadAndCommandIsNoDownload", 0x6, false, Variant(52417), 5, 1, false, false, true},
        AccessCase{"CommandNeedsUserLevel", 151, false, Variant(2457), 1, 2, true, false, false},
        AccessCase{"NoMode", 0, false, Variant(2457), 5, 1, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ElementTest, DownloadTestNeedsTheWriteLocking) {
    auto element = MakeElement(7);
    element->ElementMode = 147;
    EXPECT_THROW(element->IPrivateDataElement_IsDownloadParam(*context), ComError);
    element->ElementMode = 145;
    EXPECT_FALSE(element->IPrivateDataElement_IsDownloadParam(*context));
}

} // namespace
