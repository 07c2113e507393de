#include "blocks/units/clsPROFIBUSProfil3Units.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace blocks::units {
namespace {

using platform::com::ComError;
using platform::com::Variant;

constexpr double kRelTol = 1e-12;

// Relative comparison for derived factors; exact zero only matches zero.
::testing::AssertionResult NearRel(double expected, double actual, double relTol = kRelTol) {
    const double diff = std::fabs(expected - actual);
    if (diff <= relTol * std::fabs(expected) || diff == 0.0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual << " (rel. error "
                                         << diff / std::fabs(expected) << ")";
}

// A table as the model has it: the built-in rows plus the model build's rows.
class ModelUnits : public ::testing::Test {
protected:
    ModelUnits() { RegisterModelBuildUnits(units); }
    clsPROFIBUSProfil3Units units;
};

// ---- Conversion ------------------------------------------------------------------------------------

struct ConversionCase {
    const char* what;
    double value;
    int32_t from;
    int32_t to;
    double expected;
};

void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << c.what;
}

class Conversion : public ModelUnits, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(Conversion, GivesTheValueInTheNewUnit) {
    const ConversionCase& c = GetParam();
    EXPECT_TRUE(NearRel(c.expected, units.CalculateUnitValue(c.value, c.from, c.to)));
}

// Expected values come from the units' definitions, independent of the table's own expressions.
constexpr double kGallon = 3.785411784e-3;
constexpr double kImpGallon = 4.54609e-3;
constexpr double kBarrel = 0.158987294928;
constexpr double kPound = 0.45359237;

INSTANTIATE_TEST_SUITE_P(
    PerClass, Conversion,
    ::testing::Values(
        // Temperature with offsets.
        ConversionCase{"20 °C is 68 °F", 20.0, 1001, 1002, 68.0},
        ConversionCase{"0 °C is 273.15 K", 0.0, 1001, 1000, 273.15},
        ConversionCase{"212 °F is 100 °C", 212.0, 1002, 1001, 100.0},
        ConversionCase{"300 K is 80.33 °F", 300.0, 1000, 1002, (300.0 - 273.15) * 1.8 + 32.0},
        ConversionCase{"0 °C is 491.67 °R", 0.0, 1001, 1003, 491.67},
        // Angle, length, area, volume, time, velocity, frequency, mass.
        ConversionCase{"60 '' is 1 '", 60.0, 1007, 1006, 1.0},
        ConversionCase{"1 rad in '", 1.0, 1004, 1006, 180.0 * 60.0 / std::numbers::pi},
        ConversionCase{"1 ft is 12 in", 1.0, 1018, 1019, 12.0},
        ConversionCase{"1 yd is 0.9144 m", 1.0, 1020, 1010, 0.9144},
        ConversionCase{"1 Å is 0.1 nm", 1.0, 1017, 1015, 0.1},
        ConversionCase{"1 ha is 100 a", 1.0, 1029, 1028, 100.0},
        ConversionCase{"1 ft² is 144 in²", 1.0, 1031, 1030, 144.0},
        ConversionCase{"1 m³ is 1000 L", 1.0, 1034, 1038, 1000.0},
        ConversionCase{"1 yd³ is 27 ft³", 1.0, 1044, 1043, 27.0},
        ConversionCase{"1728 in³ is 1 ft³", 1728.0, 1042, 1043, 1.0},
        ConversionCase{"1 h is 3600 s", 1.0, 1059, 1054, 3600.0},
        ConversionCase{"1 d is 1440 min", 1.0, 1060, 1058, 1440.0},
        ConversionCase{"1 MPH is 1.609344 km/h", 1.0, 1075, 1064, 1.609344},
        ConversionCase{"1 ft/min is 0.00508 m/s", 1.0, 1070, 1061, 0.00508},
        ConversionCase{"1 kHz is 60000 1/min", 1.0, 1081, 1083, 60000.0},
        ConversionCase{"1 lb is 16 oz", 1.0, 1094, 1093, 16.0},
        ConversionCase{"1 t is 1000000 g", 1.0, 1092, 1089, 1e6},
        // Inside the calculated class: volume flow.
        ConversionCase{"1 m³/s is 3600 m³/h", 1.0, 1347, 1349, 3600.0},
        ConversionCase{"1 m³/h is 1/3600 m³/s", 1.0, 1349, 1347, 1.0 / 3600.0},
        ConversionCase{"1 m³/h is 1000 L/h", 1.0, 1349, 1353, 1000.0},
        ConversionCase{"1 GPM is 60 gal/h", 1.0, 1363, 1364, 60.0},
        ConversionCase{"1 GPM in L/min", 1.0, 1363, 1352, kGallon * 1000.0},
        ConversionCase{"1 bbl/d in m³/d", 1.0, 1374, 1350, kBarrel},
        ConversionCase{"1 ImpGal/min in L/min", 1.0, 1368, 1352, kImpGallon * 1000.0},
        ConversionCase{"1 CFM in m³/h", 1.0, 1357, 1349, 0.3048 * 0.3048 * 0.3048 * 60.0},
        ConversionCase{"1 kgal/min is 1000 GPM", 1.0, 1454, 1363, 1000.0},
        ConversionCase{"1 Mgal/d is 1000 kgal/d", 1.0, 1366, 1462, 1000.0},
        ConversionCase{"1 µImpGal/s in ImpGal/s", 1.0, 1463, 1367, 1e-6},
        ConversionCase{"1 Mbbl/h in bbl/h", 1.0, 1490, 1373, 1e6},
        ConversionCase{"1 km³/h is a thousand m³/h", 1.0, 1505, 1349, 1000.0},
        ConversionCase{"1 mm³/s is a thousandth of m³/s", 1.0, 1496, 1347, 1e-3},
        ConversionCase{"1 µm³/min is 1e-6 m³/min", 1.0, 1499, 1348, 1e-6},
        ConversionCase{"1 kL/h is 1 m³/h", 1.0, 1519, 1349, 1.0},
        ConversionCase{"1 ml/min is 1 cm³/min", 1.0, 1563, 1512, 1.0},
        // Mass flow.
        ConversionCase{"1 kg/s is 3.6 t/h", 1.0, 1322, 1328, 3.6},
        ConversionCase{"1 lb/h in kg/h", 1.0, 1332, 1324, kPound},
        ConversionCase{"1 STon/h is 2000 lb/h", 1.0, 1336, 1332, 2000.0},
        ConversionCase{"1 LTon/d in kg/d", 1.0, 1341, 1325, 2240.0 * kPound},
        // Pressure, gauge against absolute.
        ConversionCase{"1 bar is 100 kPa", 1.0, 1137, 1133, 100.0},
        ConversionCase{"1 atm is 760 torr", 1.0, 1140, 1139, 760.0},
        ConversionCase{"101325 Pa is 0 psig", 101325.0, 1130, 1143, 0.0},
        ConversionCase{"0 psig is one atmosphere in psia", 0.0, 1143, 1142, 101325.0 * 0.0001450377},
        // Energy, power, density, concentration.
        ConversionCase{"1 KWH is 3.6 MJ", 1.0, 1179, 1172, 3.6},
        ConversionCase{"1 kcal/h in W", 1.0, 1433, 1186, 4186.8 / 3600.0},
        ConversionCase{"1 Btu/h in W", 1.0, 1197, 1186, 1055.05585262 / 3600.0},
        ConversionCase{"1 g/cm³ is 1000 kg/m³", 1.0, 1100, 1097, 1000.0},
        ConversionCase{"1 lb/gal in kg/L", 1.0, 1108, 1103, kPound / (kGallon * 1000.0)},
        ConversionCase{"1 mS/cm is 100 mS/m", 1.0, 1302, 1553, 100.0},
        ConversionCase{"1 mg/l is 1000 µg/l", 1.0, 1558, 1559, 1000.0},
        // The model build's rows.
        ConversionCase{"1 m³/s is 3797.696 Sm3/h", 1.0, 1347, 1536, 3797.696},
        ConversionCase{"1 m³ (kL) is 1.054916 Sm³", 1.0, 1517, 1544, 1.054916}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return "Case" + std::to_string(info.index); });

struct FactorCase {
    int32_t code;
    double faktor;
};

class Factor : public ModelUnits, public ::testing::WithParamInterface<FactorCase> {};

TEST_P(Factor, FollowsTheUnitsDefinition) {
    const UnitInfo* row = units.UnitInformation(GetParam().code);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(NearRel(GetParam().faktor, row->faktor)) << GetParam().code;
}

// The rows whose reading is a choice: prefixes multiply the unit they stand before ("mm³" is a
// thousandth of a cubic metre), 1418 is per electronvolt and cubic metre, 1555/1556 keep their values.
INSTANTIATE_TEST_SUITE_P(
    ChosenReadings, Factor,
    ::testing::Values(FactorCase{1448, 1.0 / (1e-6 * kGallon)}, FactorCase{1459, 3600.0 / (1e6 * kGallon)},
                      FactorCase{1474, 3600.0 / (1e6 * kImpGallon)},
                      FactorCase{1491, 86400.0 / (1e-6 * kBarrel)}, FactorCase{1495, 1e6},
                      FactorCase{1496, 1e3}, FactorCase{1497, 1e-3}, FactorCase{1510, 0.0864},
                      FactorCase{1418, 1.602176634e-19}, FactorCase{1555, 1e8}, FactorCase{1556, 1e5},
                      FactorCase{1006, 10800.0 / std::numbers::pi}, FactorCase{1139, 760.0 / 101325.0},
                      FactorCase{1363, 60.0 / kGallon}, FactorCase{1366, 86400.0 / (1e6 * kGallon)},
                      FactorCase{1110, 0.0}, FactorCase{1557, 0.0}));

TEST_F(ModelUnits, DegreeFahrenheitOffsetIsWorkedOutInDouble) {
    ASSERT_NE(units.UnitInformation(1002), nullptr);
    EXPECT_EQ(units.UnitInformation(1002)->Offset, 32.0 / 1.8);
    EXPECT_EQ(units.UnitInformation(1143)->Offset, -101325.0);
}

// One quantity class for all calculated rows: the table converts kg/s as if they were m³/s.
TEST_F(ModelUnits, CalculatedRowsShareOneClass) {
    EXPECT_TRUE(NearRel(3600.0, units.CalculateUnitValue(1.0, 1322, 1349)));
    EXPECT_EQ(units.UnitClass(1097), uccCalc);
    EXPECT_EQ(units.UnitClass(1544), uccCalc);
    EXPECT_EQ(units.UnitClass(1999), uccCalc);
    EXPECT_EQ(units.UnitClass(1096), uccMass);
    EXPECT_TRUE(units.CanConvert(1322, 1349));
    EXPECT_FALSE(units.CanConvert(1013, 1349));
}

// A factor-0 row takes no part in the arithmetic: its value is taken as a base value and a base value
// is handed out as its value.
TEST_F(ModelUnits, FactorZeroRowsSkipTheirStep) {
    EXPECT_EQ(units.CalculateUnitValue(5.0, 1110, 1097), 5.0);
    EXPECT_TRUE(NearRel(18000.0, units.CalculateUnitValue(5.0, 1342, 1349)));
    EXPECT_TRUE(NearRel(5.0 / 3600.0, units.CalculateUnitValue(5.0, 1349, 1342)));
    EXPECT_EQ(units.CalculateUnitValue(7.0, 1342, 1426), 7.0);
}

struct UnchangedCase {
    const char* what;
    int32_t from;
    int32_t to;
};

class Refused : public ModelUnits, public ::testing::WithParamInterface<UnchangedCase> {};

TEST_P(Refused, GivesTheInputBack) {
    const UnchangedCase& c = GetParam();
    EXPECT_EQ(units.CalculateUnitValue(12.5, c.from, c.to), 12.5) << c.what;
}

INSTANTIATE_TEST_SUITE_P(CannotConvert, Refused,
                         ::testing::Values(UnchangedCase{"length against calculated", 1013, 1349},
                                           UnchangedCase{"volume against volume flow", 1034, 1347},
                                           UnchangedCase{"mass against mass flow", 1088, 1322},
                                           UnchangedCase{"temperature against time", 1001, 1054},
                                           UnchangedCase{"constant against time", 900, 1054},
                                           UnchangedCase{"equal codes", 1054, 1054},
                                           UnchangedCase{"equal offset codes", 1002, 1002},
                                           UnchangedCase{"code without a row", 1380, 1347},
                                           UnchangedCase{"to a code without a row", 1347, 1380},
                                           UnchangedCase{"below the range", 899, 1347},
                                           UnchangedCase{"above the range", 1347, 2001},
                                           UnchangedCase{"unregistered constant", 950, 951}));

TEST_F(ModelUnits, OverflowRaisesInsteadOfGivingInfinity) {
    constexpr double kMax = std::numeric_limits<double>::max();
    const auto expectOverflow = [&](double value, int32_t from, int32_t to) {
        try {
            (void)units.CalculateUnitValue(value, from, to);
            ADD_FAILURE() << value << " from " << from << " to " << to << " did not raise";
        } catch (const ComError& err) {
            EXPECT_EQ(err.Number(), platform::com::errOverflow);
        }
    };
    expectOverflow(kMax, 1347, 1349);                                     // final product
    expectOverflow(kMax, 1349, 1040);                                     // refused pair still overflows
    expectOverflow(kMax, 1011, 1010);                                     // the division step
    expectOverflow(std::numeric_limits<double>::quiet_NaN(), 1347, 1349); // NaN operand
    expectOverflow(std::numeric_limits<double>::infinity(), 1001, 1000);
    // No arithmetic, no error: equal codes and pairs without rows give the input back.
    EXPECT_EQ(units.CalculateUnitValue(kMax, 1349, 1349), kMax);
    EXPECT_EQ(units.CalculateUnitValue(kMax, 900, 950), kMax);
}

// ---- Rows and texts --------------------------------------------------------------------------------

TEST(UnitTable, ConstructionRegistersTheBuiltInRowsOnly) {
    const clsPROFIBUSProfil3Units units;
    int registered = 0;
    for (int32_t idx = pp3MinConstUnitIdx; idx <= pp3MaxUnitIdx; ++idx) {
        registered += units.IsUnitAvailable(idx) ? 1 : 0;
    }
    EXPECT_EQ(registered, 541);
    for (int32_t idx : {900, 1380, 1521, 1546, 1547, 1550, 1567, 1994, 2000}) {
        EXPECT_FALSE(units.IsUnitAvailable(idx)) << idx;
    }
    for (int32_t idx : {1000, 1199, 1200, 1399, 1400, 1520, 1551, 1566, 1995, 1999}) {
        EXPECT_TRUE(units.IsUnitAvailable(idx)) << idx;
    }
}

TEST_F(ModelUnits, ModelBuildAddsItsRows) {
    int registered = 0;
    for (int32_t idx = pp3MinConstUnitIdx; idx <= pp3MaxUnitIdx; ++idx) {
        registered += units.IsUnitAvailable(idx) ? 1 : 0;
    }
    EXPECT_EQ(registered, 568);
    EXPECT_EQ(units.UnitClass(900), uccConst);
    EXPECT_EQ(units.UnitInformation(900)->faktor, 0.0);
    EXPECT_EQ(units.PROFIBUSProfil3UnitHelpKey(1541), "help");
    EXPECT_EQ(units.PROFIBUSProfil3UnitHelpKey(1522), "1USquart = ¼ Usgal");
}

struct TextCase {
    int32_t code;
    const char* text;
    const char* helpKey;
};

class BuiltInText : public ::testing::TestWithParam<TextCase> {
protected:
    clsPROFIBUSProfil3Units units;
};

TEST_P(BuiltInText, IsKeptByteForByte) {
    const TextCase& c = GetParam();
    EXPECT_EQ(units.PROFIBUSProfil3UnitString(c.code), c.text) << c.code;
    EXPECT_EQ(units.PROFIBUSProfil3UnitHelpKey(c.code), c.helpKey) << c.code;
}

INSTANTIATE_TEST_SUITE_P(OneOrMorePerFillStep, BuiltInText,
                         ::testing::Values(TextCase{1017, "Å", "unit_1017_help"}, // first fill step
                                           TextCase{1052, "bbl (liq) ",
                                                    "unit_1052_help"}, // trailing blank kept
                                           TextCase{1156, "inHg (0°C) ", "unit_1156_help"},
                                           TextCase{1264, "µT", "unit_1264_help"}, // second fill step
                                           TextCase{1349, "m³/h", "unit_1349_help"},
                                           TextCase{1499, "µm³/min ", "unit_1499_help"}, // third fill step
                                           TextCase{1560, "%Sät", "unit_1560_help"}, TextCase{1995, "", ""},
                                           TextCase{1998, "Unknown", ""}));

TEST(UnitTable, CodesWithoutRowsReadAndWriteNothing) {
    clsPROFIBUSProfil3Units units;
    for (int32_t idx : {899, 900, 1380, 2000, 2001, -1}) {
        units.PROFIBUSProfil3UnitString(idx, "x");
        units.PROFIBUSProfil3UnitHelpKey(idx, "y");
        EXPECT_EQ(units.PROFIBUSProfil3UnitString(idx), "") << idx;
        EXPECT_EQ(units.PROFIBUSProfil3UnitHelpKey(idx), "") << idx;
        EXPECT_FALSE(units.IsUnitAvailable(idx)) << idx;
    }
    EXPECT_EQ(units.UnitInformation(899), nullptr);
    EXPECT_EQ(units.UnitInformation(2001), nullptr);
}

TEST(UnitTable, TextWritesReplaceARegisteredRowsTexts) {
    clsPROFIBUSProfil3Units units;
    units.PROFIBUSProfil3UnitString(1349, "m3/h");
    units.PROFIBUSProfil3UnitHelpKey(1349, "other_help");
    EXPECT_EQ(units.PROFIBUSProfil3UnitString(1349), "m3/h");
    EXPECT_EQ(units.PROFIBUSProfil3UnitHelpKey(1349), "other_help");
    EXPECT_EQ(units.PROFIBUSProfil3UnitIndex("m3/h"), 1349);
    EXPECT_EQ(units.PROFIBUSProfil3UnitIndex("m³/h"), 0);
    EXPECT_EQ(units.CalculateUnitValue(1.0, 1347, 1349), 3600.0); // factor untouched
}

// ---- Text lookup -----------------------------------------------------------------------------------

struct LookupCase {
    const char* text;
    int32_t expected;
};

class Lookup : public ModelUnits, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(Lookup, FindsTheLowestCodeWithTheTrimmedText) {
    EXPECT_EQ(units.PROFIBUSProfil3UnitIndex(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    AfterModelBuild, Lookup,
    ::testing::Values(LookupCase{"m³/h", 1349}, LookupCase{"  m³/h  ", 1349}, LookupCase{"M³/H", 0},
                      LookupCase{"m3/h", 0}, LookupCase{"\tm³/h", 0}, LookupCase{"s", 900},
                      LookupCase{"pH", 1274}, LookupCase{"mg/l", 1558}, LookupCase{"°C", 1001},
                      LookupCase{"Sm³", 1544},
                      // Stored texts with a trailing blank are found with or without it.
                      LookupCase{"bbl (liq)", 1052}, LookupCase{"bbl (liq) ", 1052},
                      LookupCase{"inHg (0°C)", 1156}, LookupCase{"µm³/min", 1499},
                      LookupCase{"µm³/min   ", 1499},
                      // The empty text belongs to the free unit 1995 while it has no text.
                      LookupCase{"", 1995}, LookupCase{"    ", 1995}, LookupCase{"no such unit", 0}));

TEST(UnitTable, FreshTableFindsSecondsAt1054) {
    const clsPROFIBUSProfil3Units units;
    EXPECT_EQ(units.PROFIBUSProfil3UnitIndex("s"), 1054);
    EXPECT_EQ(units.PROFIBUSProfil3UnitString(900), "");
}

// The free unit text comes padded from the device; it must read back as 1995.
TEST_F(ModelUnits, PaddedFreeUnitTextIsFound) {
    units.SetUnitInformation(1995, 1.0, 0.0, "Nm³/h           ", "");
    EXPECT_EQ(units.PROFIBUSProfil3UnitIndex("Nm³/h           "), 1995);
    EXPECT_EQ(units.PROFIBUSProfil3UnitIndex("Nm³/h"), 1995);
    EXPECT_EQ(units.PROFIBUSProfil3UnitIndex(""), 0);
    EXPECT_EQ(units.UnitClass(1995), uccCalc);
    // A free text equal to a built-in one keeps the lower code, unless the caller holds 1995.
    units.SetUnitInformation(1995, 1.0, 0.0, "m³/h", "");
    EXPECT_EQ(units.PROFIBUSProfil3UnitIndex("m³/h"), 1349);
    EXPECT_EQ(units.PROFIBUSProfil3UnitIndex("m³/h", 1995), 1995);
}

struct PreferredCase {
    const char* text;
    int32_t preferred;
    int32_t expected;
};

class PreferredLookup : public ModelUnits, public ::testing::WithParamInterface<PreferredCase> {};

TEST_P(PreferredLookup, KeepsTheCurrentCodeWhenItCarriesTheText) {
    const PreferredCase& c = GetParam();
    EXPECT_EQ(units.PROFIBUSProfil3UnitIndex(c.text, c.preferred), c.expected)
        << c.text << " " << c.preferred;
}

INSTANTIATE_TEST_SUITE_P(SharedTexts, PreferredLookup,
                         ::testing::Values(PreferredCase{"s", 1054, 1054}, PreferredCase{"s", 900, 900},
                                           PreferredCase{"pH", 1422, 1422},
                                           PreferredCase{" mg/l ", 1565, 1565},
                                           PreferredCase{"bbl (liq)", 1052, 1052},
                                           // A current code with another text falls back to the lowest code.
                                           PreferredCase{"s", 1349, 900}, PreferredCase{"pH", 0, 1274},
                                           PreferredCase{"pH", 2001, 1274},
                                           PreferredCase{"nothing", 1054, 0}));

// Every registered text reads back as its own code when the caller holds that code.
TEST_F(ModelUnits, EveryTextRoundTripsThroughItsCode) {
    for (int32_t idx = pp3MinConstUnitIdx; idx <= pp3MaxUnitIdx; ++idx) {
        if (units.IsUnitAvailable(idx)) {
            EXPECT_EQ(units.PROFIBUSProfil3UnitIndex(units.PROFIBUSProfil3UnitString(idx), idx), idx);
        }
    }
}

// ---- Registration ----------------------------------------------------------------------------------

TEST(UnitRegistration, ConstantCodesGetClassConstAndNoFactor) {
    clsPROFIBUSProfil3Units units;
    units.SetUnitInformation(950, 2.0, 3.0, "pcs", "pcs_help", Variant(int32_t{uccVolume}));
    ASSERT_TRUE(units.IsUnitAvailable(950));
    EXPECT_EQ(units.UnitClass(950), uccConst);
    EXPECT_EQ(units.UnitInformation(950)->faktor, 0.0);
    EXPECT_EQ(units.UnitInformation(950)->Offset, 0.0);
    EXPECT_EQ(units.PROFIBUSProfil3UnitIndex("pcs"), 950);
    EXPECT_EQ(units.PROFIBUSProfil3UnitHelpKey(950), "pcs_help");
    EXPECT_EQ(units.CalculateUnitValue(4.0, 950, 1054), 4.0);
    // A constant code never looks at the class argument.
    EXPECT_NO_THROW(units.SetUnitInformation(951, 1.0, 0.0, "x", "", Variant("abc")));
}

TEST(UnitRegistration, CodesOutsideTheRangeAreIgnored) {
    clsPROFIBUSProfil3Units units;
    units.SetUnitInformation(899, 1.0, 0.0, "lost", "");
    units.SetUnitInformation(2001, 1.0, 0.0, "lost", "", Variant("abc"));
    EXPECT_EQ(units.PROFIBUSProfil3UnitIndex("lost"), 0);
    EXPECT_EQ(units.PROFIBUSProfil3UnitString(899), "");
}

struct ClassArgumentCase {
    const char* what;
    Variant argument;
    UnitCalcClass expected;
};

class ClassArgument : public ::testing::TestWithParam<ClassArgumentCase> {};

TEST_P(ClassArgument, SetsTheClass) {
    clsPROFIBUSProfil3Units units;
    units.SetUnitInformation(2000, 1.0, 0.0, "new", "", GetParam().argument);
    EXPECT_EQ(units.UnitClass(2000), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClassArgument,
                         ::testing::Values(ClassArgumentCase{"absent", Variant(), uccCalc},
                                           ClassArgumentCase{"Long", Variant(int32_t{6}), uccVolume},
                                           ClassArgumentCase{"Integer", Variant(int16_t{13}), uccMass},
                                           ClassArgumentCase{"numeric text", Variant("2"), uccTemp},
                                           ClassArgumentCase{"Double, half to even", Variant(2.5), uccTemp}));

TEST(UnitRegistration, BadClassArgumentRaisesBeforeWriting) {
    clsPROFIBUSProfil3Units units;
    try {
        units.SetUnitInformation(1349, 1.0, 5.0, "broken", "broken_help", Variant("volume"));
        FAIL() << "no error";
    } catch (const ComError& err) {
        EXPECT_EQ(err.Number(), platform::com::errTypeMismatch);
    }
    const UnitInfo* row = units.UnitInformation(1349);
    EXPECT_EQ(row->faktor, 3600.0);
    EXPECT_EQ(row->Offset, 0.0);
    EXPECT_EQ(row->strUnit, "m³/h");
    EXPECT_EQ(row->strHelpKey, "unit_1349_help");
    EXPECT_EQ(row->unitClass, uccCalc);

    // A code without a row stays without one.
    EXPECT_THROW(units.SetUnitInformation(1380, 1.0, 0.0, "x", "", Variant("x")), ComError);
    EXPECT_FALSE(units.IsUnitAvailable(1380));
}

TEST(UnitRegistration, SecondRegistrationOverwritesTheWholeRow) {
    clsPROFIBUSProfil3Units units;
    units.SetUnitInformation(1001, 2.0, 10.0, "°X", "x_help", Variant(int32_t{uccLen}));
    const UnitInfo* row = units.UnitInformation(1001);
    EXPECT_TRUE(row->available);
    EXPECT_EQ(row->faktor, 2.0);
    EXPECT_EQ(row->Offset, 10.0);
    EXPECT_EQ(row->strUnit, "°X");
    EXPECT_EQ(row->strHelpKey, "x_help");
    EXPECT_EQ(row->unitClass, uccLen);
    // Now a length of its own kind: 1 m is (1 + 10) * 2 of it.
    EXPECT_EQ(units.CalculateUnitValue(1.0, 1010, 1001), 22.0);
    EXPECT_EQ(units.CalculateUnitValue(20.0, 1001, 1002), 20.0);
    // The free unit as the AI block registers it: no class gives the calculated class.
    units.SetUnitInformation(1995, 1.0, 0.0, "myunit", "");
    EXPECT_EQ(units.UnitClass(1995), uccCalc);
    EXPECT_EQ(units.PROFIBUSProfil3UnitIndex("myunit"), 1995);
}

TEST(UnitRegistration, RegisteringACodeWithoutARowCreatesIt) {
    clsPROFIBUSProfil3Units units;
    units.SetUnitInformation(1380, 1000.0, 0.0, "new/s", "");
    EXPECT_TRUE(units.IsUnitAvailable(1380));
    EXPECT_EQ(units.CalculateUnitValue(1.0, 1347, 1380), 1000.0);
}

} // namespace
} // namespace blocks::units
