// Text forms of values: CStr, Str, Val, IsNumeric, Format and the user decimal separator.
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

namespace platform::com {
namespace {

// Every test here leaves the process-wide separator as it found it.
class VariantTextTest : public testing::Test {
protected:
    void TearDown() override { SetUserDecimalSeparator('.'); }
};

struct TextCase {
    Variant input;
    const char* expected;
};

TEST_F(VariantTextTest, CStrGivesTheGeneralNumberForm) {
    const TextCase cases[] = {
        {CSng(0.1), "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {1e20, "1E+20"},
        {1.5e-7, "1.5E-07"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {-5.0, "-5"},
        {-0.0, "0"},
        {2.5, "2.5"},
        {0.1 + 0.2, "0.3"},
        {Variant::Single(1.0f / 3), "0.3333333"},
        {Variant::Single(1234567.0f), "1234567"},
        {Variant::Single(12345678.0f), "1.234568E+07"},
        {Variant::Integer(-32768), "-32768"},
        {Variant::Long(2147483647), "2147483647"},
        {Variant::Byte(255), "255"},
        {true, "True"},
        {false, "False"},
        {Variant(), ""},
        {"text", "text"},
        {Variant::Date(36526.5), "2000-01-01 12:00:00"},
        {Variant::Date(36526), "2000-01-01"},
        {Variant::Date(0.75), "18:00:00"},
        {Variant::Date(0), "00:00:00"},
        {Variant::Decimal(*DecimalValue::Parse("-12.500")), "-12.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CStr(c.input), c.expected) << testing::PrintToString(c.input);
    }
}

TEST_F(VariantTextTest, StrHasALeadingBlankAndNoLeadingZero) {
    const TextCase cases[] = {
        {0.5, " .5"},
        {-0.5, "-.5"},
        {5.0, " 5"},
        {-5.0, "-5"},
        {0.0, " 0"},
        {12.25, " 12.25"},
        {1e20, " 1E+20"},
        {Variant::Single(0.1f), " .1"},
        {Variant::Integer(7), " 7"},
        {true, "-1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Str(c.input), c.expected) << testing::PrintToString(c.input);
    }
    SetUserDecimalSeparator(',');
    EXPECT_EQ(Str(0.5), " .5");
    EXPECT_EQ(Str(1.25), " 1.25");
}

TEST_F(VariantTextTest, ValReadsTheLeadingNumberOnly) {
    const std::pair<const char*, double> cases[] = {
        {" 12.5abc", 12.5},   {"1e3", 1000.0},    {"&H10", 16.0},       {"", 0.0},
        {".", 0.0},           {"abc", 0.0},       {"  -3.25", -3.25},   {"+7", 7.0},
        {"1.2.3", 1.2},       {"2.5E-2x", 0.025}, {"1D2", 100.0},       {"1e", 1.0},
        {"1e+", 1.0},         {"1 2 3", 123.0},   {"\t\n42", 42.0},     {"&HFFFF", -1.0},
        {"&HFFFF&", 65535.0}, {"&O777", 511.0},   {"&HFFFFFFFF", -1.0}, {"0x10", 0.0},
        {"-.5", -0.5},        {"1,5", 1.0},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Val(text), expected) << "Val(\"" << text << "\")";
    }
    SetUserDecimalSeparator(',');
    EXPECT_EQ(Val("1,5"), 1.0);
    EXPECT_EQ(Val("1.5"), 1.5);
    EXPECT_THROW(Val("1E999"), ComError);
}

TEST_F(VariantTextTest, IsNumericAnswersAsVbDoes) {
    const std::pair<Variant, bool> cases[] = {
        {" 12.5abc", false},
        {"1e3", true},
        {"&H10", true},
        {"", false},
        {".", false},
        {" 12.5 ", true},
        {"-1", true},
        {"+.5", true},
        {"1.", true},
        {"1e", false},
        {"True", false},
        {"abc", false},
        {"1 2", false},
        {Variant(), true},
        {Variant::Null(), false},
        {true, true},
        {3, true},
        {2.5, true},
        {Variant::Decimal(DecimalValue(5, 1)), true},
        {Variant::Date(1), false},
        {Variant::Array({}), false},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(IsNumeric(input), expected) << testing::PrintToString(input);
    }
}

TEST_F(VariantTextTest, UserDecimalSeparatorDrivesLocaleAwareTexts) {
    SetUserDecimalSeparator(',');
    EXPECT_EQ(UserDecimalSeparator(), ',');
    EXPECT_EQ(CStr(2.5), "2,5");
    EXPECT_EQ(CStr(Variant::Single(0.1f)), "0,1");
    EXPECT_EQ(CStr(1.5e-7), "1,5E-07");
    EXPECT_EQ(CDbl("2,5"), 2.5);
    EXPECT_EQ(CInt("2,5"), 2);
    EXPECT_TRUE(IsNumeric("2,5"));
    EXPECT_FALSE(IsNumeric("2.5"));
    EXPECT_THROW(CDbl("2.5"), ComError);
    EXPECT_EQ(Format(2.5, "0.00"), "2,50");
    EXPECT_EQ(Format(1234567.0, "#,##0.00"), "1.234.567,00");
    EXPECT_EQ(CStr(CDec("1,25")), "1,25");
    // Storage forms never follow the user's locale.
    EXPECT_EQ(ToStorageText(2.5), "2.5");
}

struct FormatCase {
    Variant value;
    const char* format;
    const char* expected;
};

TEST_F(VariantTextTest, FormatNumberPatterns) {
    const FormatCase cases[] = {
        {1.5, "0.0##", "1.5"},
        {1.23456, "0.0##", "1.235"},
        {2.0, "0.0##", "2.0"},
        {1.2345, "0.0000", "1.2345"},
        {3.14159265, "0.000000", "3.141593"},
        {2.675, "0.00", "2.68"}, // rounded on its 15-digit text, not on the binary value 2.67499999...
        {0.125, "0.00", "0.13"},
        {-0.125, "0.00", "-0.13"},
        {0.995, "0.00", "1.00"},
        {99.995, "0.00", "100.00"},
        {12.0, "0.", "12."},
        {12.345, "0.0", "12.3"},
        {12.345, "0.00000", "12.34500"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {0.4, "0", "0"},
        {5.0, "#", "5"},
        {0.0, "#", ""},
        {0.5, "#.00", ".50"},
        {0.5, "#0.00", "0.50"},
        {7.0, "000", "007"},
        {12345.0, "0", "12345"},
        {12345.0, "00", "12345"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {12.0, "#,##0", "12"},
        {12345.678, "0.00E+00", "1.23E+04"},
        {0.00012345, "0.000E+00", "1.235E-04"},
        {12345.0, "0E+00", "1E+04"},
        {0.0, "0.00E+00", "0.00E+00"},
        {12345.0, "0.0E-00", "1.2E04"},
        {0.012, "0.0e-0", "1.2e-2"},
        {9.99, "0.0E+00", "1.0E+01"},
        {1.5, "0.0\" m³/h\"", "1.5 m³/h"},
        {1.5, "\"0.0\"", "0.0"},
        {1.5, "\\x0.0", "x1.5"},
        {-1.5, "0.0\" %\"", "-1.5 %"},
        {0.256, "0.0%", "25.6%"},
        {-3.0, "0.0;(0.0)", "(3.0)"},
        {0.0, "0.0;(0.0);\"zero\"", "zero"},
        {3.0, "0.0;(0.0);\"zero\"", "3.0"},
        {Variant::Single(0.1f), "0.000000000", "0.100000000"},
        {Variant::Integer(42), "0.0", "42.0"},
        {Variant::Decimal(*DecimalValue::Parse("0.125")), "0.00", "0.13"},
        {Variant::Decimal(*DecimalValue::Parse("123456789012345678.5")), "0", "123456789012345679"},
        {true, "0", "-1"},
        {"12.5", "0.00", "12.50"},
        {"abc", "0.00", "abc"},
        {Variant(), "0.00", "0.00"},
        {Variant::Null(), "0.00", ""},
        {1.0 / 3, "", "0.333333333333333"},
        {2.0, "Fixed", "2.00"},
        {1e20, "0", "100000000000000000000"},
        {1e-20, "0.00", "0.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Format(c.value, c.format), c.expected)
            << "Format(" << testing::PrintToString(c.value) << ", " << c.format << ")";
    }
}

TEST_F(VariantTextTest, StorageTextRebuildsEveryScalarExactly) {
    const Variant values[] = {
        Variant(),
        Variant::Null(),
        Variant::Integer(-32768),
        Variant::Long(-2147483647 - 1),
        Variant::Single(0.1f),
        Variant::Single(3.4028235e38f),
        Variant::Double(0.1),
        Variant::Double(1.0 / 3),
        Variant::Double(-2.2250738585072014e-308),
        Variant::Date(36526.123456789),
        Variant::String("  blanks kept ; & <xml>"),
        Variant::Boolean(true),
        Variant::Boolean(false),
        Variant::Byte(255),
        Variant::Decimal(*DecimalValue::Parse("-1.500")),
    };
    for (const auto& value : values) {
        const auto text = ToStorageText(value);
        EXPECT_EQ(FromStorageText(value.Type(), text), value) << text;
    }
    EXPECT_THROW(FromStorageText(VarType::Integer, "40000"), ComError);
    EXPECT_THROW(FromStorageText(VarType::Double, "1.5x"), ComError);
    EXPECT_THROW(FromStorageText(VarType::Boolean, "-1"), ComError);
    EXPECT_THROW(FromStorageText(VarType::Decimal, " 1"), ComError);
    EXPECT_THROW(ToStorageText(Variant::Array({})), ComError);
}

} // namespace
} // namespace platform::com
