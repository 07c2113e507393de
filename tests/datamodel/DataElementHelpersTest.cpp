// Tests of the services the element relies on: hex text of byte arrays, deep equality, the float test and the
// reverse wildcard search.
#include "datamodel/DataModelHelpers.h"

#include "platform/com/ComError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using platform::com::ComError;
using platform::com::DecimalValue;
using platform::com::Variant;

TEST(HexText, BytesToText) {
    EXPECT_EQ(datamodel::ByteArrayToHexStr(Variant::ByteArray({0, 10, 255})), "000AFF");
    EXPECT_EQ(datamodel::ByteArrayToHexStr(Variant::ByteArray({0xAB}, 3)), "AB");
    EXPECT_EQ(datamodel::ByteArrayToHexStr(Variant::ByteArray({})), "");
    EXPECT_EQ(datamodel::ByteArrayToHexStr(Variant("01")), "");
    EXPECT_EQ(datamodel::ByteArrayToHexStr(Variant(5)), "");
}

TEST(HexText, TextToBytes) {
    EXPECT_EQ(datamodel::HexStrToByteArray("31B80080"), Variant::ByteArray({49, 184, 0, 128}));
    EXPECT_EQ(datamodel::HexStrToByteArray("01ab"), Variant::ByteArray({0x01, 0xAB}));
    EXPECT_TRUE(datamodel::HexStrToByteArray("").IsEmpty());
    EXPECT_EQ(datamodel::HexStrToByteArray("ABC"), Variant::ByteArray({0xAB, 0x0C}));
    for (const char* bad : {"0G", "G0", " 1", "1-", "0x"}) {
        try {
            datamodel::HexStrToByteArray(bad);
            ADD_FAILURE() << bad << " was accepted";
        } catch (const ComError& error) {
            EXPECT_EQ(error.Number(), platform::com::errTypeMismatch) << bad;
        }
    }
}

TEST(InvalidDouble, OnlyNonFiniteFloats) {
    EXPECT_TRUE(datamodel::IsInvalidDouble(Variant(std::nan(""))));
    EXPECT_TRUE(datamodel::IsInvalidDouble(Variant(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(datamodel::IsInvalidDouble(Variant(-std::numeric_limits<float>::infinity())));
    EXPECT_FALSE(datamodel::IsInvalidDouble(Variant(1.5)));
    EXPECT_FALSE(datamodel::IsInvalidDouble(Variant("NaN")));
    EXPECT_FALSE(datamodel::IsInvalidDouble(Variant()));
}

struct EqualCase {
    const char* name;
    Variant a;
    Variant b;
    bool expected;
};

class VariantsEqualTest : public ::testing::TestWithParam<EqualCase> {};

TEST_P(VariantsEqualTest, FirstApplyingRuleDecides) {
    const EqualCase& c = GetParam();
    EXPECT_EQ(datamodel::VariantsEqual(c.a, c.b), c.expected);
    EXPECT_EQ(datamodel::VariantsEqual(c.b, c.a), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VariantsEqualTest,
    ::testing::Values(
        EqualCase{"SingleAndDoubleSameDigits", Variant(1.1f), Variant(1.1), true},
        EqualCase{"LongAndNumericText", Variant(1), Variant("1"), true},
        EqualCase{"IntegerAndLong", Variant(int16_t{5}), Variant(int32_t{5}), true},
        EqualCase{"DifferentNumbers", Variant(1), Variant(2), false},
        EqualCase{"EmptyAndEmptyText", Variant(), Variant(""), false},
        EqualCase{"EmptyAndZero", Variant(), Variant(0), false},
        EqualCase{"EmptyAndEmpty", Variant(), Variant(), true},
        EqualCase{"NullAndNull", Variant::Null(), Variant::Null(), true},
        EqualCase{"NullAndEmpty", Variant::Null(), Variant(), false},
        EqualCase{"NaNAndNaN", Variant(std::nan("")), Variant(std::nanf("")), true},
        EqualCase{"NaNAndNumber", Variant(std::nan("")), Variant(0.0), false},
        EqualCase{"Texts", Variant("abc"), Variant("abc"), true},
        EqualCase{"TextsDifferInCase", Variant("abc"), Variant("ABC"), false},
        EqualCase{"NumberAndOtherText", Variant(1), Variant("one"), false},
        EqualCase{"BooleanAndMinusOne", Variant(true), Variant(-1), false},
        EqualCase{"DecimalAndDouble", Variant(DecimalValue(15, 1)), Variant(1.5), true},
        EqualCase{"SameBytes", Variant::ByteArray({1, 2}), Variant::ByteArray({1, 2}), true},
        EqualCase{"OtherBytes", Variant::ByteArray({1, 2}), Variant::ByteArray({1, 3}), false},
        EqualCase{"BytesOtherLowerBound", Variant::ByteArray({1, 2}), Variant::ByteArray({1, 2}, 1), false},
        EqualCase{"BytesOtherLength", Variant::ByteArray({1}), Variant::ByteArray({1, 2}), false},
        EqualCase{"ArrayAndScalar", Variant::ByteArray({1}), Variant(uint8_t{1}), false},
        EqualCase{"ArrayEmptyElementEqualsZero", Variant::Array({Variant()}), Variant::Array({0}), true}),
    [](const auto& info) { return std::string(info.param.name); });

struct LikeCase {
    const char* name;
    const char* text;
    const char* pattern;
    int32_t compare;
    int32_t expected;
};

class InStrRevLikeTest : public ::testing::TestWithParam<LikeCase> {};

TEST_P(InStrRevLikeTest, FindsTheLastMatch) {
    const LikeCase& c = GetParam();
    EXPECT_EQ(datamodel::InStrRevLike(c.text, c.pattern, c.compare), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InStrRevLikeTest,
    ::testing::Values(LikeCase{"SecondOccurrence", "abcabc", "bc", 0, 5},
                      LikeCase{"EmptyText", "", "a", 0, 0}, LikeCase{"EmptyPattern", "abc", "", 0, 0},
                      LikeCase{"NoMatch", "abc", "x", 0, 0},
                      LikeCase{"Date", "built 2019-02-03, changed 2021-11-30 by", "####-##-##", 0, 27},
                      LikeCase{"CaseSensitive", "ABC", "b", 0, 0}, LikeCase{"IgnoreCase", "ABC", "b", 1, 2},
                      LikeCase{"IgnoreCaseLatin1", "\xC3\x84x", "\xC3\xA4", 1, 1},
                      LikeCase{"PositionsCountCharacters", "\xC3\xA4\xC3\xB6x", "x", 0, 3},
                      LikeCase{"QuestionMark", "a1b2", "?2", 0, 3}, LikeCase{"List", "xaybz", "[ab]", 0, 4},
                      LikeCase{"NegatedList", "aab", "[!a]", 0, 3},
                      LikeCase{"RangeList", "a5b7", "[0-9]", 0, 4}, LikeCase{"Star", "a-b-c", "a*c", 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
