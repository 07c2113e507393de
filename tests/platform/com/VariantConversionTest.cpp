// Conversions with VB rules: rounding, range errors, texts, Empty/Null, Decimal.
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace platform::com {
namespace {

// Expects `call` to raise the given runtime error number.
void ExpectError(int32_t number, const std::function<void()>& call, const std::string& label) {
    try {
        call();
        ADD_FAILURE() << label << ": no error, expected " << number;
    } catch (const ComError& err) {
        EXPECT_EQ(err.Number(), number) << label << ": " << err.Description();
    }
}

struct IntCase {
    Variant input;
    int64_t expected;
};

TEST(VariantConversionTest, CIntRoundsHalvesToEven) {
    const IntCase cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {0.5, 0},
        {1.5, 2},
        {2.4999, 2},
        {2.5001, 3},
        {-0.5, 0},
        {32767.4, 32767},
        {-32768.5, -32768},
        {Variant(), 0},
        {true, -1},
        {false, 0},
        {"2.5", 2},
        {" 7 ", 7},
        {"&H10", 16},
        {"&HFFFF", -1},
        {"&O17", 15},
        {"True", -1},
        {Variant::Single(2.5f), 2},
        {Variant::Byte(200), 200},
        {Variant::Long(-5), -5},
        {Variant::Decimal(DecimalValue(25, 1)), 2},
        {Variant::Decimal(DecimalValue(-35, 1)), -4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CInt(c.input), c.expected) << testing::PrintToString(c.input);
    }
}

TEST(VariantConversionTest, CLngAndCByteRoundAndKeepLimits) {
    const IntCase longCases[] = {
        {2147483647.0, 2147483647}, {-2147483648.0, -2147483648LL},
        {2147483647.4, 2147483647}, {-2147483648.5, -2147483648LL},
        {"&HFFFFFFFF", -1},         {"&H7FFFFFFF", 2147483647},
        {1e9 + 0.5, 1000000000},
    };
    for (const auto& c : longCases) {
        EXPECT_EQ(CLng(c.input), c.expected) << testing::PrintToString(c.input);
    }
    const IntCase byteCases[] = {{255.4, 255}, {-0.5, 0}, {0.5, 0}, {1.5, 2}, {"254.5", 254}, {Variant(), 0}};
    for (const auto& c : byteCases) {
        EXPECT_EQ(CByte(c.input), c.expected) << testing::PrintToString(c.input);
    }
}

struct ErrorCase {
    const char* label;
    std::function<void()> call;
    int32_t number;
};

TEST(VariantConversionTest, OutOfRangeNullAndNonNumbersRaise) {
    const ErrorCase cases[] = {
        {"CByte(255.5)", [] { CByte(255.5); }, errOverflow},
        {"CByte(-0.51)", [] { CByte(-0.51); }, errOverflow},
        {"CByte(-1)", [] { CByte(-1); }, errOverflow},
        {"CInt(32767.5)", [] { CInt(32767.5); }, errOverflow},
        {"CInt(-32769)", [] { CInt(-32769); }, errOverflow},
        {"CInt(\"40000\")", [] { CInt("40000"); }, errOverflow},
        {"CLng(2147483647.5)", [] { CLng(2147483647.5); }, errOverflow},
        {"CLng(-2147483649)", [] { CLng(-2147483649.0); }, errOverflow},
        {"CLng(1E+300)", [] { CLng(1e300); }, errOverflow},
        {"CLng(NaN)", [] { CLng(std::nan("")); }, errOverflow},
        {"CSng(1E+39)", [] { CSng(1e39); }, errOverflow},
        {"CInt(Decimal 40000)", [] { CInt(Variant::Decimal(DecimalValue(40000, 0))); }, errOverflow},
        {"CDate(1E+10)", [] { CDate(1e10); }, errOverflow},
        {"CInt(\"abc\")", [] { CInt("abc"); }, errTypeMismatch},
        {"CDbl(\"\")", [] { CDbl(""); }, errTypeMismatch},
        {"CDbl(\"1,5\") with '.'", [] { CDbl("1,5"); }, errTypeMismatch},
        {"CDbl(\" 12.5abc\")", [] { CDbl(" 12.5abc"); }, errTypeMismatch},
        {"CBool(\"yes\")", [] { CBool("yes"); }, errTypeMismatch},
        {"CDbl(array)",
         [] {
             CDbl(Variant::Array({1, 2}));
         },
         errTypeMismatch},
        {"CStr(object)", [] { CStr(Variant::Object(std::make_shared<Object>())); }, errTypeMismatch},
        {"CDate(\"2024-02-30\")", [] { CDate("2024-02-30"); }, errTypeMismatch},
        {"CDec(\"x\")", [] { CDec("x"); }, errTypeMismatch},
        {"CInt(Null)", [] { CInt(Variant::Null()); }, errInvalidUseOfNull},
        {"CDbl(Null)", [] { CDbl(Variant::Null()); }, errInvalidUseOfNull},
        {"CStr(Null)", [] { CStr(Variant::Null()); }, errInvalidUseOfNull},
        {"CBool(Null)", [] { CBool(Variant::Null()); }, errInvalidUseOfNull},
        {"CDate(Null)", [] { CDate(Variant::Null()); }, errInvalidUseOfNull},
        {"CDec(Null)", [] { CDec(Variant::Null()); }, errInvalidUseOfNull},
    };
    for (const auto& c : cases) {
        ExpectError(c.number, c.call, c.label);
    }
}

TEST(VariantConversionTest, EmptyConvertsToZeroBlankAndFalse) {
    const Variant empty;
    EXPECT_EQ(CInt(empty), 0);
    EXPECT_EQ(CLng(empty), 0);
    EXPECT_EQ(CDbl(empty), 0.0);
    EXPECT_EQ(CSng(empty), 0.0f);
    EXPECT_EQ(CStr(empty), "");
    EXPECT_FALSE(CBool(empty));
    EXPECT_EQ(CDec(empty), Variant::Decimal(DecimalValue()));
    EXPECT_EQ(CDate(empty), Variant::Date(0));
}

TEST(VariantConversionTest, BooleansFromNumbersAndTexts) {
    const std::pair<Variant, bool> cases[] = {
        {0, false},     {1, true},
        {-1, true},     {0.1, true},
        {"True", true}, {" false ", false},
        {"TRUE", true}, {"0", false},
        {"2.5", true},  {Variant::Decimal(DecimalValue()), false},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(CBool(input), expected) << testing::PrintToString(input);
    }
}

TEST(VariantConversionTest, SingleKeepsItsOwnPrecision) {
    EXPECT_EQ(CSng(0.1), 0.1f);
    EXPECT_EQ(CDbl(Variant::Single(0.1f)), static_cast<double>(0.1f));
    EXPECT_EQ(CDbl("1e3"), 1000.0);
    EXPECT_EQ(CDbl("1D2"), 100.0);
    EXPECT_EQ(CDbl(" -.5 "), -0.5);
    EXPECT_EQ(CDbl("1."), 1.0);
    EXPECT_EQ(CDbl(Variant::Date(1.5)), 1.5);
}

TEST(VariantConversionTest, DecimalIsExactAndRoundTripsThroughText) {
    const char* texts[] = {"0",
                           "1.50",
                           "-0.001",
                           "79228162514264337593543950335",
                           "-79228162514264337593543950335",
                           "0.0000000000000000000000000001",
                           "98765432109876543210.987654335"};
    for (const char* text : texts) {
        const auto parsed = DecimalValue::Parse(text);
        ASSERT_TRUE(parsed) << text;
        // The last one holds more digits than fit 96 bits: it is rounded to fit, once.
        if (std::string(text) != "98765432109876543210.987654335") {
            EXPECT_EQ(parsed->ToString(), text);
        }
        const auto again = DecimalValue::Parse(parsed->ToString());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->Mantissa(), parsed->Mantissa());
        EXPECT_EQ(again->Scale(), parsed->Scale());
    }
    // 29 significant digits above 2^96: one digit goes, halves to even, in a single rounding.
    EXPECT_EQ(DecimalValue::Parse("98765432109876543210.987654335")->ToString(),
              "98765432109876543210.98765434");
    EXPECT_EQ(DecimalValue::Parse("98765432109876543210.987654325")->ToString(),
              "98765432109876543210.98765432");
    EXPECT_EQ(DecimalValue::Parse("98765432109876543210.9876543251")->ToString(),
              "98765432109876543210.98765433");
    EXPECT_EQ(DecimalValue::Parse("1.25E+2")->ToString(), "125");
    EXPECT_EQ(DecimalValue::Parse("0.00000000000000000000000000025")->ToString(),
              "0.0000000000000000000000000002");
    EXPECT_EQ(DecimalValue::Parse("0.00000000000000000000000000035")->ToString(),
              "0.0000000000000000000000000004");
    EXPECT_FALSE(DecimalValue::Parse("."));
    EXPECT_FALSE(DecimalValue::Parse("1e"));
    EXPECT_FALSE(DecimalValue::Parse("1.2.3"));
    ExpectError(
        errOverflow, [] { DecimalValue::Parse("79228162514264337593543950336"); }, "2^96");
    ExpectError(
        errOverflow, [] { DecimalValue::Parse("1E+29"); }, "1E+29");
    ExpectError(
        errOverflow, [] { DecimalValue(DecimalValue::Int128{1} << 96, 0); }, "mantissa 2^96");
    ExpectError(
        errOverflow, [] { DecimalValue(1, 29); }, "scale 29");

    EXPECT_EQ(CStr(CDec(0.1)), "0.1");
    EXPECT_EQ(CStr(CDec(1.0 / 3)), "0.333333333333333");
    EXPECT_EQ(CStr(CDec(Variant::Single(0.1f))), "0.1");
    EXPECT_EQ(CStr(CDec("1.50")), "1.5");
    EXPECT_EQ(CDec("1.50").AsDecimal().Scale(), 2);
    EXPECT_EQ(DecimalValue::Parse("2.5")->RoundToInteger(), 2);
    EXPECT_EQ(DecimalValue::Parse("-2.5")->RoundToInteger(), -2);
    EXPECT_EQ(DecimalValue::Parse("-2.51")->RoundToInteger(), -3);
    EXPECT_EQ(DecimalValue::Parse("1.10")->Compare(*DecimalValue::Parse("1.1")), 0);
    EXPECT_EQ(DecimalValue::Parse("79228162514264337593543950335")->Compare(*DecimalValue::Parse("0.5")), 1);
    EXPECT_EQ(DecimalValue::Parse("-0.0000000000000000000000000001")->Compare(DecimalValue()), -1);
}

TEST(VariantConversionTest, DatesFromNumbersAndIsoTexts) {
    EXPECT_EQ(CDate("1899-12-30"), Variant::Date(0));
    EXPECT_EQ(CDate("2000-01-01"), Variant::Date(36526));
    EXPECT_EQ(CDate("2000-01-01 12:00:00"), Variant::Date(36526.5));
    EXPECT_EQ(CDate("06:00"), Variant::Date(0.25));
    EXPECT_EQ(CDate(36526), Variant::Date(36526));
    EXPECT_EQ(CStr(CDate(2958465.5)), "9999-12-31 12:00:00");
    EXPECT_EQ(CStr(CDate(-657434.5)), "0100-01-01 12:00:00");
    // The general date text reads back as the same date, early years included.
    for (double serial : {-657434.5, -1.25, 0.25, 1.0, 36526.5, 2958465.999988426}) {
        EXPECT_EQ(CDbl(CDate(CStr(CDate(serial)))), MakeDate(SplitDate(serial))) << serial;
    }
    ExpectError(
        errOverflow, [] { CDate(2958466.0); }, "CDate(10000-01-01)");
    ExpectError(
        errOverflow, [] { CDate(-657435.0); }, "CDate(0099-12-31)");
    EXPECT_EQ(MakeDate({.year = 1899, .month = 12, .day = 29, .hour = 6}), -1.25);
    const DateParts before = SplitDate(-1.25);
    EXPECT_EQ(before.day, 29);
    EXPECT_EQ(before.hour, 6);
    const DateParts carry = SplitDate(36526.9999999);
    EXPECT_EQ(carry.day, 2);
    EXPECT_EQ(carry.hour, 0);
    ExpectError(
        errInvalidProcedureCall, [] { MakeDate({.year = 2023, .month = 2, .day = 29}); }, "2023-02-29");
    EXPECT_NO_THROW(MakeDate({.year = 2024, .month = 2, .day = 29}));
}

} // namespace
} // namespace platform::com
