// Tests of the block-table row interpreter: every kind of cell, the "empty cell keeps the default" rule and
// the composite directory entry.
#include "blocks/tables/BlockTable.h"

#include "datamodel/clsDataElement.h"
#include "platform/com/ComError.h"
#include "platform/runtime/DTMContext.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace blocks::tables;
using datamodel::clsDataElement;
using platform::com::ComError;
using platform::com::Variant;
using IV = InitValue;

class BlockTableTest : public ::testing::Test {
protected:
    std::shared_ptr<platform::runtime::DTMContext> m_Context =
        std::make_shared<platform::runtime::DTMContext>();
    platform::runtime::Parameters& Params() { return m_Context->Parameters(); }
    std::shared_ptr<clsDataElement> Get(const std::string& path) {
        return std::dynamic_pointer_cast<clsDataElement>(Params().GetElement(path));
    }
};

struct InitCase {
    const char* name;
    InitValue cell;
    Variant expected;
};

TEST(InitValueTest, EveryKindMakesItsVariant) {
    const std::vector<InitCase> cases{
        {"empty", IV::Empty(), Variant()},
        {"integer", IV::Integer(-3), Variant::Integer(-3)},
        {"long", IV::Long(126230400), Variant::Long(126230400)},
        {"single", IV::Single(0.5f), Variant::Single(0.5f)},
        {"double keeps 0.8 exact in double", IV::Double(0.8), Variant::Double(0.8)},
        {"byte", IV::Byte(250), Variant::Byte(250)},
        {"text", IV::Text("AI"), Variant::String("AI")},
        {"empty text is a String, not Empty", IV::EmptyText(), Variant::String("")},
        {"blanks", IV::Blanks(4), Variant::String("    ")},
        {"padded", IV::Padded("none", 8), Variant::String("none    ")},
        {"padded never cuts", IV::Padded("abcdef", 3), Variant::String("abcdef")},
        {"hex bytes", IV::HexBytes("31B80080"), Variant::ByteArray({0x31, 0xB8, 0x00, 0x80})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.cell.ToVariant(), c.expected) << c.name;
    }
}

TEST(InitValueTest, BadHexTextIsTypeMismatch) {
    try {
        (void)IV::HexBytes("3G").ToVariant();
        FAIL() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), platform::com::errTypeMismatch);
    }
}

TEST_F(BlockTableTest, EmptyCellsKeepTheAddParameterDefaults) {
    const BlockRow row{.path = "X", .type = datamodel::vtFloat};
    auto e = ApplyBlockRow(
        Params(), {.prefix = "P/", .blockType = datamodel::pbfTransducerBlock, .blockNumber = 1}, row);
    ASSERT_EQ(Get("P/X"), e);
    EXPECT_EQ(e->ElementMode, 144);
    EXPECT_EQ(e->RequiredUserLevel, 1);
    EXPECT_EQ(e->ControlType(), datamodel::ctSingleValue);
    EXPECT_EQ(e->ValueFormat, "");
    EXPECT_EQ(e->ValueTypeLength, 4);
    EXPECT_FALSE(e->RawByteOrder);
    EXPECT_EQ(e->StatusFlags(), 0);
    EXPECT_TRUE(e->Validity());
    EXPECT_FALSE(e->ParamOptional());
    EXPECT_EQ(e->AccessMask, 255);
    EXPECT_EQ(e->nInitUnit, 0);
    EXPECT_EQ(e->RelIndex, -1);
    EXPECT_EQ(e->DataPosition, -1);
    EXPECT_TRUE(e->InitialValue.IsEmpty());
    Variant min, max;
    EXPECT_FALSE(e->GetRange(0, min, max));
    EXPECT_EQ(e->BlockType, datamodel::pbfTransducerBlock);
    EXPECT_EQ(e->BlockNumber, 1);
}

TEST_F(BlockTableTest, EveryCellIsApplied) {
    const std::array<BlockRow, 2> rows{{
        {.path = "ANCHOR", .type = datamodel::vtUnsigned8, .initial = IV::Integer(0)},
        {.path = "REC/Member",
         .type = datamodel::vtByteArray,
         .length = 3,
         .initial = IV::Integer(7),
         .relIndex = 9,
         .dataPos = 4,
         .mode = 147,
         .flags = 3,
         .unit = 1349,
         .level = 2,
         .accessMask = 252,
         .controlType = 4,
         .valueFormat = "0.00",
         .rawByteOrder = false,
         .validity = false,
         .paramOptional = true,
         .extraAccess = true,
         .finalInitial = IV::HexBytes("0102"),
         .range = RangeCell{.min = IV::Integer(0), .max = IV::Double(0.4)},
         .anchor = "ANCHOR"},
    }};
    auto elements = ApplyBlockRows(
        Params(), {.prefix = "B/", .blockType = datamodel::pbfPhysicalBlock, .blockNumber = 0}, rows);
    ASSERT_EQ(elements.size(), 2u);
    auto e = elements[1];
    EXPECT_EQ(e->Name, "B/REC/Member");
    EXPECT_EQ(e->ValueType, datamodel::vtByteArray);
    EXPECT_EQ(e->ValueTypeLength, 3);
    EXPECT_EQ(e->RelIndex, 9);
    EXPECT_EQ(e->DataPosition, 4);
    EXPECT_EQ(e->ElementMode, 147);
    EXPECT_EQ(e->StatusFlags(), 3);
    EXPECT_EQ(e->nInitUnit, 1349);
    EXPECT_EQ(e->RequiredUserLevel, 2);
    EXPECT_EQ(e->AccessMask, 252);
    EXPECT_EQ(e->ControlType(), 4);
    EXPECT_EQ(e->ValueFormat, "0.00");
    EXPECT_FALSE(e->RawByteOrder) << "the cell overrides the byte-array default";
    EXPECT_FALSE(e->Validity());
    EXPECT_TRUE(e->ParamOptional());
    EXPECT_TRUE(e->ExtraAccess);
    EXPECT_EQ(e->InitialValue, Variant::ByteArray({1, 2})) << "the final value replaces the added one";
    Variant min, max;
    ASSERT_TRUE(e->GetRange(0, min, max));
    EXPECT_EQ(min, Variant::Integer(0));
    EXPECT_EQ(max, Variant::Double(0.4));
    EXPECT_EQ(Params().Count(), 2);
}

TEST_F(BlockTableTest, AddressingCellsAndAbsolutePaths) {
    const BlockScope scope{.prefix = "T/", .blockType = datamodel::pbfTransducerBlock, .blockNumber = 1};
    const std::array<BlockRow, 3> rows{{
        {.path = "BlockIndex", .type = datamodel::vtUnsigned8, .addressing = RowAddressing::NumberOnly},
        {.path = "CHANNEL", .type = datamodel::vtUnsigned16, .addressing = RowAddressing::None},
        {.path = "~/LATCH",
         .type = datamodel::vtUnsigned8,
         .addressing = RowAddressing::None,
         .absolutePath = true},
    }};
    ApplyBlockRows(Params(), scope, rows);
    auto index = Get("T/BlockIndex");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->BlockType, datamodel::pbfNoneBlock);
    EXPECT_EQ(index->BlockNumber, 1);
    auto channel = Get("T/CHANNEL");
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->BlockType, datamodel::pbfNoneBlock);
    EXPECT_EQ(channel->BlockNumber, -1);
    EXPECT_TRUE(Get("~/LATCH"));
    EXPECT_FALSE(Get("T/~/LATCH"));
}

TEST_F(BlockTableTest, AFailingRowEndsTheTableAndKeepsTheRowsBefore) {
    const std::array<BlockRow, 3> rows{{
        {.path = "A", .type = datamodel::vtUnsigned8},
        {.path = "A", .type = datamodel::vtUnsigned8},
        {.path = "C", .type = datamodel::vtUnsigned8},
    }};
    EXPECT_THROW(ApplyBlockRows(Params(), {.prefix = "P/"}, rows), ComError);
    EXPECT_EQ(Params().Count(), 1);
    EXPECT_FALSE(Get("P/C"));
}

struct EntryCase {
    int16_t dataPosition;
    int16_t slotPos, beginPos, parsPos;
};

TEST_F(BlockTableTest, CompositeDirectoryEntryLayout) {
    const std::vector<EntryCase> cases{{12, 12, 13, 14}, {28, 28, 29, 30}, {32765, 32765, 32766, 32767}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string entry = "E" + std::to_string(n++);
        AddCompDirEntry(Params(), entry, 1, c.dataPosition);
        const std::string prefix = "DEVICE_DIR/Comp_Dir_Entry_" + entry + "/";
        auto node = Get(prefix);
        ASSERT_TRUE(node) << prefix;
        EXPECT_EQ(node->ElementMode, 144) << "the node keeps the add-parameter mode";
        EXPECT_EQ(node->RelIndex, 1);
        EXPECT_EQ(node->BlockType, datamodel::pbfDeviceDirectory);
        EXPECT_EQ(node->BlockNumber, 0);
        const struct {
            const char* member;
            int32_t type;
            int16_t pos;
            Variant initial;
        } members[] = {{"Slot", datamodel::vtUnsigned8, c.slotPos, Variant::Integer(1)},
                       {"Begin_Index", datamodel::vtUnsigned8, c.beginPos, Variant::Integer(16)},
                       {"No_Pars", datamodel::vtUnsigned16, c.parsPos, Variant::Integer(0)}};
        for (const auto& m : members) {
            auto e = Get(prefix + m.member);
            ASSERT_TRUE(e) << m.member;
            EXPECT_EQ(e->ValueType, m.type) << m.member;
            EXPECT_EQ(e->DataPosition, m.pos) << m.member;
            EXPECT_EQ(e->RelIndex, 1) << m.member;
            EXPECT_EQ(e->ElementMode, 16) << m.member;
            EXPECT_EQ(e->StatusFlags(), datamodel::sfLocked) << m.member;
            EXPECT_EQ(e->BlockType, datamodel::pbfDeviceDirectory) << m.member;
            EXPECT_EQ(e->InitialValue, m.initial) << m.member;
        }
    }
    SetCompDirEntryValues(Params(), "E0", 4, 16, 82);
    EXPECT_EQ(Get("DEVICE_DIR/Comp_Dir_Entry_E0/Slot")->InitialValue, Variant::Integer(4));
    EXPECT_EQ(Get("DEVICE_DIR/Comp_Dir_Entry_E0/No_Pars")->InitialValue, Variant::Integer(82));
}

TEST_F(BlockTableTest, DirectoryEntryPositionOverflowAddsNothing) {
    const int32_t before = Params().Count();
    try {
        AddCompDirEntry(Params(), "X", 1, 32766);
        FAIL() << "no overflow";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), platform::com::errOverflow);
    }
    EXPECT_EQ(Params().Count(), before);
}

TEST_F(BlockTableTest, EntryValuesOfAMissingEntryRaiseObjectNotSet) {
    try {
        SetCompDirEntryValues(Params(), "NONE", 0, 16, 54);
        FAIL() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), 91);
    }
}

} // namespace
