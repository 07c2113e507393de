// Tests of the element's value lists: entry texts, bit lists, error texts, entry replacement, placeholder
// keys and the selection of alternative lists.
#include "datamodel/clsDataElement.h"

#include "platform/com/ComError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using datamodel::clsDataElement;
using platform::com::ComError;
using platform::com::Variant;

struct EntryCase {
    const char* name;
    const char* list;
    bool bitEncoding;
    int32_t value;
    const char* expected;
};

class EntryTextTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryTextTest, GivesTheEntryText) {
    const EntryCase& c = GetParam();
    clsDataElement element;
    element.ValueList = c.list;
    element.bBitEncoding = c.bitEncoding;
    EXPECT_EQ(element.GetStrValueFromIdxList(c.value), c.expected);
    // The error list has the same format but never names bits.
    element.CmdErrList = c.list;
    if (!c.bitEncoding) {
        EXPECT_EQ(element.GetStrCommandErrorFromIndex(c.value), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryTextTest,
    ::testing::Values(
        EntryCase{"Found", "0:Off|1:On", false, 1, "On"}, EntryCase{"Missing", "0:Off|1:On", false, 2, ""},
        EntryCase{"EmptyList", "", false, 0, ""}, EntryCase{"TextWithColon", "1:x|2:a:b", false, 2, "a:b"},
        EntryCase{"FirstMatchWins", "1:first|1:second", false, 1, "first"},
        EntryCase{"EntryWithoutColonIgnored", "1|1:one", false, 1, "one"},
        EntryCase{"PlaceholderIsMinusOne", "none:No bit|0:Bit 0", false, -1, "No bit"},
        EntryCase{"NegativeKey", "-1:All|0:None", false, -1, "All"},
        EntryCase{"BlanksAroundKey", " 3 :three", false, 3, "three"},
        EntryCase{"EmptyText", "0:|1:On", false, 0, ""},
        EntryCase{"BitList", "0:A|1:B|2:C", true, 5, "[x] A, [ ] B, [x] C"},
        EntryCase{"BitListNoneSet", "0:A|1:B", true, 0, "[ ] A, [ ] B"},
        EntryCase{"BitListSignBit", "0:A|31:Top", true, static_cast<int32_t>(0x80000000), "[ ] A, [x] Top"},
        EntryCase{"BitListSkipsOtherKeys", "none:N|32:Big|-1:M|3:D", true, 8, "[x] D"},
        EntryCase{"BitListKeepsListOrder", "2:C|0:A", true, 1, "[ ] C, [x] A"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReplaceCase {
    const char* name;
    const char* list;
    int32_t index;
    const char* text;
    const char* expected;
};

class SetEntryTextTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(SetEntryTextTest, ReplacesOnlyThatEntry) {
    const ReplaceCase& c = GetParam();
    clsDataElement element;
    element.ValueList = c.list;
    element.SetStrValueFromIdxList(c.index, c.text);
    EXPECT_EQ(element.ValueList, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetEntryTextTest,
    ::testing::Values(
        ReplaceCase{"UnitEntry", "1349:m3/h|1995:old|1998:Unknown", 1995, "bbl/d",
                    "1349:m3/h|1995:bbl/d|1998:Unknown"},
        ReplaceCase{"LastEntry", "0:a|1995:", 1995, "x", "0:a|1995:x"},
        ReplaceCase{"MissingKeyChangesNothing", "0:a|1:b", 7, "x", "0:a|1:b"},
        // "5:" also occurs inside "15:" and inside a text; only the entry whose key is 5 changes.
        ReplaceCase{"KeyOnlyAtEntryStart", "15:a|2:see 5:x|5:b", 5, "new", "15:a|2:see 5:x|5:new"},
        ReplaceCase{"KeyInsideTextOnly", "15:a|2:see 5:x", 5, "new", "15:a|2:see 5:x"},
        // A "|" in the new text (a unit text from the device) must not split the list.
        ReplaceCase{"SeparatorInTextCannotSplit", "1995:old|1998:Unknown", 1995, "m3|h",
                    "1995:m3 h|1998:Unknown"},
        ReplaceCase{"RepeatedReplacementStaysOneEntry", "1995:m3 h|1998:Unknown", 1995, "kg",
                    "1995:kg|1998:Unknown"},
        ReplaceCase{"IdenticalEntriesBothReplaced", "1:a|1:a|2:b", 1, "z", "1:z|1:z|2:b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetEntryText, RepeatedReplacementWithSeparatorsLeavesNoResidue) {
    clsDataElement element;
    element.ValueList = "1995:|1998:Unknown";
    element.SetStrValueFromIdxList(1995, "a|b|c");
    element.SetStrValueFromIdxList(1995, "d");
    EXPECT_EQ(element.ValueList, "1995:d|1998:Unknown");
    EXPECT_EQ(element.GetStrValueFromIdxList(1998), "Unknown");
}

struct PlaceholderCase {
    const char* name;
    int32_t valueType;
    int32_t length;
    const char* list;
    const char* expected;
};

class PlaceholderTest : public ::testing::TestWithParam<PlaceholderCase> {};

TEST_P(PlaceholderTest, TurnsTheKeyNoneIntoTheBitCount) {
    const PlaceholderCase& c = GetParam();
    clsDataElement element;
    element.ValueType = c.valueType;
    element.ValueTypeLength = c.length;
    element.ValueList = c.list;
    element.ReplaceValueListEntries();
    EXPECT_EQ(element.ValueList, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceholderTest,
    ::testing::Values(PlaceholderCase{"Unsigned16", 3, 2, "none:No bit|0:Bit 0", "16:No bit|0:Bit 0"},
                      PlaceholderCase{"Unsigned8", 2, 1, "none:No bit|0:Bit 0", "8:No bit|0:Bit 0"},
                      PlaceholderCase{"Integer16", 5, 2, "0:a|none:n", "0:a|16:n"},
                      PlaceholderCase{"Unsigned24IsThirtyTwo", 4, 3, "none:n", "32:n"},
                      PlaceholderCase{"Integer32", 7, 4, "none:n", "32:n"},
                      PlaceholderCase{"ByteArray", 1, 6, "none:No bit|0:Bit 0", "48:No bit|0:Bit 0"},
                      PlaceholderCase{"FloatUnchanged", 8, 4, "none:No bit|0:Bit 0", "none:No bit|0:Bit 0"},
                      PlaceholderCase{"NoPlaceholderKey", 3, 2, "0:none active|1:b", "0:none active|1:b"},
                      PlaceholderCase{"EmptyList", 3, 2, "", ""},
                      // The word "none" in texts is not a key and stays.
                      PlaceholderCase{"TextsKeepTheWord", 2, 1, "none:none|3:none active",
                                      "8:none|3:none active"},
                      PlaceholderCase{"KeyMustBeExact", 2, 1, "nonez:x|none :y", "nonez:x|none :y"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ListsCase {
    const char* name;
    const char* lists;
    int32_t index;
    const char* expected;
};

class AlternativeListsTest : public ::testing::TestWithParam<ListsCase> {};

TEST_P(AlternativeListsTest, SelectsTheNumberedList) {
    const ListsCase& c = GetParam();
    clsDataElement element;
    element.ValueLists = Variant(c.lists);
    int32_t index = c.index;
    EXPECT_EQ(element.GetValueLists(index), c.expected);
    EXPECT_EQ(index, c.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, AlternativeListsTest,
                         ::testing::Values(ListsCase{"First", "1:{0:a|1:b}2:{0:c}", 1, "0:a|1:b"},
                                           ListsCase{"Second", "1:{0:a|1:b}2:{0:c}", 2, "0:c"},
                                           ListsCase{"Missing", "1:{a}2:{b}", 3, ""},
                                           ListsCase{"Empty", "", 1, ""},
                                           ListsCase{"BlanksBeforeNumber", "1:{a} 2:{b}", 2, "b"},
                                           ListsCase{"EmptyList", "1:{}2:{b}", 1, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AlternativeLists, EmptyVariantGivesTheEmptyText) {
    clsDataElement element;
    EXPECT_EQ(element.GetValueLists(1), "");
}

TEST(AlternativeLists, MalformedTextsFail) {
    clsDataElement element;
    element.ValueLists = Variant("x:{a}2:{b}");
    try {
        element.GetValueLists(2);
        ADD_FAILURE() << "a list number that is no number was accepted";
    } catch (const ComError& error) {
        EXPECT_EQ(error.Number(), platform::com::errTypeMismatch);
    }
    element.ValueLists = Variant("1:{a");
    try {
        element.GetValueLists(1);
        ADD_FAILURE() << "a list without closing brace was accepted";
    } catch (const ComError& error) {
        EXPECT_EQ(error.Number(), platform::com::errInvalidProcedureCall);
    }
}

} // namespace
