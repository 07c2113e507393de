// The Variant value itself: kinds, type names, raw access, arrays, strict and VB comparison.
#include "platform/com/Variant.h"
#include "platform/com/ComError.h"

#include <gtest/gtest.h>

namespace platform::com {
namespace {

class Meter : public Object {
public:
    std::string ClassName() const override { return "clsMeter"; }
};

struct KindCase {
    Variant value;
    VarType type;
    int32_t code;
    const char* typeName;
};

TEST(VariantTest, KindsCodesAndTypeNames) {
    const KindCase cases[] = {
        {Variant(), VarType::Empty, 0, "Empty"},
        {Variant::Null(), VarType::Null, 1, "Null"},
        {Variant::Integer(1), VarType::Integer, 2, "Integer"},
        {int16_t{1}, VarType::Integer, 2, "Integer"},
        {5, VarType::Long, 3, "Long"},
        {Variant::Single(1), VarType::Single, 4, "Single"},
        {1.0f, VarType::Single, 4, "Single"},
        {1.0, VarType::Double, 5, "Double"},
        {Variant::Date(1), VarType::Date, 7, "Date"},
        {"x", VarType::String, 8, "String"},
        {std::string("x"), VarType::String, 8, "String"},
        {std::string_view("x"), VarType::String, 8, "String"},
        {Variant::Object(nullptr), VarType::Object, 9, "Nothing"},
        {Variant::Object(std::make_shared<Object>()), VarType::Object, 9, "Object"},
        {std::make_shared<Meter>(), VarType::Object, 9, "clsMeter"},
        {true, VarType::Boolean, 11, "Boolean"},
        {Variant::Decimal(DecimalValue(1, 0)), VarType::Decimal, 14, "Decimal"},
        {uint8_t{1}, VarType::Byte, 17, "Byte"},
        {Variant::ByteArray({1, 2}), VarType::ByteArray, 8209, "Byte()"},
        {Variant::Array({1, "a"}), VarType::Array, 8204, "Variant()"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.Type(), c.type) << c.typeName;
        EXPECT_EQ(c.value.VarTypeCode(), c.code) << c.typeName;
        EXPECT_EQ(c.value.TypeName(), c.typeName);
    }
}

TEST(VariantTest, RawAccessDoesNotConvert) {
    EXPECT_EQ(Variant::Integer(7).AsInteger(), 7);
    EXPECT_EQ(Variant("abc").AsString(), "abc");
    EXPECT_EQ(Variant::Date(2.5).AsDate(), 2.5);
    EXPECT_THROW(Variant::Integer(7).AsLong(), ComError);
    EXPECT_THROW(Variant::Date(2.5).AsDouble(), ComError);
    EXPECT_THROW(Variant(1.0).AsSingle(), ComError);
    EXPECT_THROW(Variant().AsString(), ComError);
    try {
        (void)Variant("5").AsLong();
        FAIL();
    } catch (const ComError& err) {
        EXPECT_EQ(err.Number(), errTypeMismatch);
    }
}

TEST(VariantTest, ArraysKeepTheirBounds) {
    const auto bytes = Variant::ByteArray({10, 20, 30}, 1);
    EXPECT_EQ(bytes.LBound(), 1);
    EXPECT_EQ(bytes.UBound(), 3);
    EXPECT_EQ(bytes.Element(3), Variant::Byte(30));
    EXPECT_THROW(bytes.Element(0), ComError);
    EXPECT_THROW(bytes.Element(4), ComError);

    const auto none = Variant::Array({}, 0);
    EXPECT_EQ(none.LBound(), 0);
    EXPECT_EQ(none.UBound(), -1);
    EXPECT_EQ(Variant::ByteArray({}, 5).UBound(), 4);
    EXPECT_THROW(Variant(3).LBound(), ComError);
    EXPECT_THROW(Variant::Array({1}, 2147483647).Element(-2147483647 - 1), ComError);
    EXPECT_EQ(Variant::Array({1}, 2147483647).UBound(), 2147483647);
    EXPECT_THROW(Variant::Array({1, 2}, 2147483647).UBound(), ComError);

    try {
        (void)bytes.Element(9);
        FAIL();
    } catch (const ComError& err) {
        EXPECT_EQ(err.Number(), errSubscriptOutOfRange);
    }
}

TEST(VariantTest, ArrayCopiesAreIndependent) {
    auto original = Variant::Array({1, 2, 3});
    auto copy = original;
    copy.SetElement(1, "changed");
    EXPECT_EQ(original.Element(1), Variant(2));
    EXPECT_EQ(copy.Element(1), Variant("changed"));

    auto bytes = Variant::ByteArray({1, 2});
    auto byteCopy = bytes;
    byteCopy.SetElement(0, 2.5); // CByte: halves to even
    EXPECT_EQ(byteCopy.AsBytes()[0], 2);
    EXPECT_EQ(bytes.AsBytes()[0], 1);
    EXPECT_THROW(byteCopy.SetElement(0, 256), ComError);
    EXPECT_THROW(byteCopy.SetElement(2, 1), ComError);
}

TEST(VariantTest, AllElementsEmpty) {
    const std::pair<Variant, bool> cases[] = {
        {Variant::Array({Variant(), Variant(), Variant()}), true},
        {Variant::Array({}), true},
        {Variant::Array({Variant(), 0}), false},
        {Variant::Array({Variant(), Variant::Null()}), false},
        {Variant::Array({Variant(), ""}), false},
        {Variant::ByteArray({0, 0}), false},
        {Variant(), false},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(value.AllElementsEmpty(), expected) << testing::PrintToString(value);
    }
}

TEST(VariantTest, StrictEqualityNeedsTheSameKind) {
    EXPECT_EQ(Variant::Integer(1), Variant::Integer(1));
    EXPECT_NE(Variant::Integer(1), Variant::Long(1));
    EXPECT_NE(Variant::Single(1), Variant::Double(1));
    EXPECT_NE(Variant::Date(1), Variant::Double(1));
    EXPECT_NE(Variant(), Variant::Null());
    EXPECT_NE(Variant(""), Variant());
    EXPECT_EQ(Variant::Array({1, "a"}, 1), Variant::Array({1, "a"}, 1));
    EXPECT_NE(Variant::Array({1, "a"}, 1), Variant::Array({1, "a"}, 0));
    EXPECT_NE(Variant::ByteArray({1}), Variant::Array({uint8_t{1}}));
    auto object = std::make_shared<Meter>();
    EXPECT_EQ(Variant(object), Variant(object));
    EXPECT_NE(Variant(object), Variant(std::make_shared<Meter>()));
}

struct CompareCase {
    Variant a;
    Variant b;
    std::optional<int> expected;
};

TEST(VariantTest, VbCompareMixedKinds) {
    const CompareCase cases[] = {
        {Variant::Integer(1), Variant::Double(1.0), 0},
        {Variant::Byte(2), Variant::Long(1), 1},
        {Variant::Single(0.5f), 0.5, 0},
        {Variant::Single(0.1f), 0.1, 1}, // the Single's binary value is not the Double's
        {1, "1", 0},
        {"1", 1, 0},
        {2, " 10 ", -1},
        {1.5, "1.50", 0},
        {5, "abc", -1},
        {"abc", 5, 1},
        {"10", "9", -1}, // two texts compare as texts
        {"a", "B", 1},
        {"abc", "abc", 0},
        {Variant(), 0, 0},
        {Variant(), "", 0},
        {Variant(), Variant(), 0},
        {Variant(), -1, 1},
        {Variant(), "a", -1},
        {true, -1, 0},
        {false, Variant(), 0},
        {Variant::Date(2), 2, 0},
        {Variant::Decimal(*DecimalValue::Parse("0.1")), 0.1, 0},
        {Variant::Decimal(*DecimalValue::Parse("79228162514264337593543950335")),
         Variant::Decimal(*DecimalValue::Parse("79228162514264337593543950334")), 1},
        {Variant::Decimal(*DecimalValue::Parse("2.00")), 2, 0},
        {Variant::Null(), 1, std::nullopt},
        {"x", Variant::Null(), std::nullopt},
        {Variant::Null(), Variant::Null(), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VbCompare(c.a, c.b), c.expected)
            << testing::PrintToString(c.a) << " vs " << testing::PrintToString(c.b);
    }
    EXPECT_EQ(VbEqual(Variant::Integer(1), 1.0), true);
    EXPECT_EQ(VbEqual(1, "2"), false);
    EXPECT_EQ(VbEqual(Variant::Null(), Variant::Null()), std::nullopt);
    EXPECT_THROW(VbCompare(Variant::Array({}), Variant()), ComError);
    EXPECT_THROW(VbCompare(std::make_shared<Meter>(), 1), ComError);
}

} // namespace
} // namespace platform::com
