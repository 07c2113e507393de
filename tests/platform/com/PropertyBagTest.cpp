#include "platform/com/PropertyBag.h"

#include "platform/com/ComError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace platform::com {
namespace {

struct DefaultCase {
    const char* name;
    Variant value;
    Variant defaultValue;
    bool stored;
};

TEST(PropertyBagTest, ValueEqualToItsDefaultIsNotWritten) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const DefaultCase cases[] = {
        {"Integer 1, default 1", Variant::Integer(1), 1, false},
        {"Integer 2, default 1", Variant::Integer(2), 1, true},
        {"Long 1, default Integer 1", 1, Variant::Integer(1), false},
        {"Byte 1, default Double 1", Variant::Byte(1), 1.0, false},
        {"Single 0.1, default Double 0.1", 0.1f, 0.1, true},
        {"Single 0.5, default Double 0.5", 0.5f, 0.5, false},
        {"Decimal 1.50, default Decimal 1.5", DecimalValue(150, 2), DecimalValue(15, 1), false},
        {"NaN, default NaN", nan, nan, true},
        {"NaN, default 5", nan, 5.0, true},
        {"Single NaN, default 0", std::numeric_limits<float>::quiet_NaN(), 0, true},
        {"String, same default", "FT-101", "FT-101", false},
        {"String differs in case only", "ft-101", "FT-101", true},
        {"numeric text, numeric default", "1", 1, true},
        {"Boolean True, default -1", true, -1, true},
        {"Boolean False, default False", false, false, false},
        {"Date, default Double of same serial", Variant::Date(2.5), 2.5, true},
        {"Empty, default Empty", Variant(), Variant(), false},
        {"Empty, default 0", Variant(), 0, true},
        {"empty text, default Empty", "", Variant(), true},
        {"Null, default Null", Variant::Null(), Variant::Null(), false},
        {"Null, default Empty", Variant::Null(), Variant(), true},
        {"same byte array", Variant::ByteArray({1, 2}, 0), Variant::ByteArray({1, 2}, 0), false},
        {"byte array, other lower bound", Variant::ByteArray({1, 2}, 1), Variant::ByteArray({1, 2}, 0), true},
    };
    for (const auto& c : cases) {
        PropertyBag bag;
        bag.WriteProperty("Key", Variant::String("stored before"));
        bag.WriteProperty("Key", c.value, c.defaultValue);
        EXPECT_EQ(bag.Contains("Key"), c.stored) << c.name;
        const Variant read = bag.ReadProperty("Key", c.defaultValue);
        EXPECT_TRUE(IdenticalValues(read, c.stored ? c.value : c.defaultValue)) << c.name;
    }
}

TEST(PropertyBagTest, NamesIgnoreCaseAndKeepFirstSpellingAndOrder) {
    PropertyBag bag;
    bag.WriteProperty("PHYS/TAG_DESC", "tag");
    bag.WriteProperty("BlockIndex", Variant::Integer(2));
    bag.WriteProperty("phys/tag_desc", "retagged");
    EXPECT_EQ(bag.Count(), 2u);
    EXPECT_EQ(bag.Names(), (std::vector<std::string>{"PHYS/TAG_DESC", "BlockIndex"}));
    EXPECT_EQ(bag.ReadProperty("Phys/Tag_Desc"), Variant("retagged"));
    EXPECT_TRUE(bag.Contains("BLOCKINDEX"));

    EXPECT_TRUE(bag.Remove("PHYS/tag_desc"));
    EXPECT_FALSE(bag.Remove("PHYS/TAG_DESC"));
    EXPECT_EQ(bag.ReadProperty("blockindex"), Variant::Integer(2))
        << "the index survives a removal before it";
    bag.WriteProperty("Title", "t");
    EXPECT_EQ(bag.Names(), (std::vector<std::string>{"BlockIndex", "Title"}));
    bag.Clear();
    EXPECT_TRUE(bag.Empty());
    EXPECT_FALSE(bag.Contains("Title"));
}

TEST(PropertyBagTest, ReadWithoutDefaultOfAbsentNameRaises327) {
    PropertyBag bag;
    bag.WriteProperty("Present", Variant());
    EXPECT_TRUE(bag.ReadProperty("present").IsEmpty()) << "a stored Empty is a value";
    try {
        bag.ReadProperty("Absent");
        FAIL() << "no error";
    } catch (const ComError& error) {
        EXPECT_EQ(error.Number(), 327);
        EXPECT_EQ(error.Description(), "Data value named not found");
    }
    EXPECT_EQ(bag.ReadProperty("Absent", Variant::Integer(1)), Variant::Integer(1));
}

TEST(PropertyBagTest, KeepsEveryKindAsWritten) {
    const Variant values[] = {
        Variant::Integer(1),
        Variant::Long(1),
        Variant::Single(0.1f),
        Variant::Double(0.1),
        Variant::Date(0.1),
        Variant::Byte(1),
        Variant::Boolean(true),
        Variant::Decimal(DecimalValue(100, 2)),
        Variant::ByteArray({0xAB}, 1),
        Variant::Array({Variant::Integer(3), Variant::Array({Variant::Null()}, 0)}, 1),
        Variant(),
        Variant::Null(),
        Variant::String(""),
    };
    PropertyBag bag;
    for (std::size_t i = 0; i < std::size(values); ++i) {
        bag.WriteProperty("v" + std::to_string(i), values[i]);
    }
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const Variant read = bag.ReadProperty("V" + std::to_string(i));
        EXPECT_EQ(read.Type(), values[i].Type()) << i;
        EXPECT_TRUE(IdenticalValues(read, values[i])) << i;
    }
}

TEST(PropertyBagTest, IdenticalValuesIsStricterThanEquality) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(IdenticalValues(nan, -nan));
    EXPECT_FALSE(IdenticalValues(0.0, -0.0));
    EXPECT_FALSE(IdenticalValues(0.0f, -0.0f));
    EXPECT_FALSE(
        IdenticalValues(Variant::Decimal(DecimalValue(150, 2)), Variant::Decimal(DecimalValue(15, 1))));
    EXPECT_FALSE(IdenticalValues(Variant::Integer(1), Variant::Long(1)));
    EXPECT_FALSE(
        IdenticalValues(Variant::Array({Variant::Integer(1)}, 0), Variant::Array({Variant::Integer(1)}, 1)));
    EXPECT_FALSE(
        IdenticalValues(Variant::Array({Variant::Integer(1)}, 0), Variant::Array({Variant::Long(1)}, 0)));
    EXPECT_TRUE(IdenticalValues(Variant::Array({Variant::Array({nan}, 2)}, 0),
                                Variant::Array({Variant::Array({nan}, 2)}, 0)));
    auto object = std::make_shared<Object>();
    EXPECT_TRUE(IdenticalValues(Variant::Object(object), Variant::Object(object)));
    EXPECT_FALSE(IdenticalValues(Variant::Object(object), Variant::Object(std::make_shared<Object>())));
}

TEST(PropertyBagTest, BagEqualityNeedsSameOrderSpellingAndValues) {
    PropertyBag a;
    a.WriteProperty("x", 1);
    a.WriteProperty("y", 2);
    PropertyBag sameOrder = a;
    EXPECT_EQ(a, sameOrder);
    PropertyBag otherOrder;
    otherOrder.WriteProperty("y", 2);
    otherOrder.WriteProperty("x", 1);
    EXPECT_FALSE(a == otherOrder);
    PropertyBag otherSpelling;
    otherSpelling.WriteProperty("X", 1);
    otherSpelling.WriteProperty("y", 2);
    EXPECT_FALSE(a == otherSpelling);
    sameOrder.WriteProperty("y", Variant::Integer(2));
    EXPECT_FALSE(a == sameOrder);
}

} // namespace
} // namespace platform::com
