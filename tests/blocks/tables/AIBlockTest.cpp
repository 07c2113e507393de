// Tests of the analog-input block: its rows after a whole model build and its change handlers (mode, decimal
// point, fail-safe type, output unit and unit text), with the channel switch that the manufacturer handlers
// run on its elements.
#include "blocks/tables/DataModel_P3_FB_AI.h"

#include "blocks/units/clsPROFIBUSProfil3Units.h"
#include "tests/blocks/tables/BuiltModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace blocks::tables;
using namespace blocks::tables::testing;
using namespace datamodel;
using platform::com::Variant;

const std::string AI = "FUNC/1/AI/";
const std::string TB = "TRANS/1/FlowVarAr/";
constexpr int32_t SimulateMode = 0x200090;

TEST(AIPrefix, DecimalBlockNumberWithSign) {
    const struct {
        int16_t block;
        const char* prefix;
    } cases[] = {{1, "FUNC/1/AI/"}, {12, "FUNC/12/AI/"}, {0, "FUNC/0/AI/"}, {-1, "FUNC/-1/AI/"}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetAIBlockPathPrefix(c.block), c.prefix);
    }
}

using AITable = BuiltModel;

// Computed and unusual cells: the unaddressed BlockIndex, byte arrays, the shared status bytes with masks
// 252/3, the simulation members with 0x200000, record nodes with 1 and 3, ranges in m³/h and s, the invalid
// fail-safe value, ST_REV raised to user level 2 by the build.
TEST_F(AITable, RowsAfterBuild) {
    Build();
    const std::vector<RowCase> cases{
        {.path = "BlockIndex",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(1),
         .relIndex = -1,
         .dataPos = -1,
         .mode = 144,
         .flags = sfLocked,
         .slot = -1,
         .index = -1,
         .noBlockType = true},
        {.path = "BLK_OBJ/Address_of_View_1",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(496),
         .relIndex = 0,
         .dataPos = 17,
         .mode = 144,
         .flags = sfLocked,
         .slot = 1,
         .index = 16},
        {.path = "ST_REV",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(0),
         .relIndex = 1,
         .dataPos = 0,
         .mode = 145,
         .flags = sfLocked,
         .slot = 1,
         .index = 17,
         .level = 2},
        {.path = "MODE_BLK/Permitted",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(152),
         .relIndex = 6,
         .dataPos = 1,
         .mode = 144,
         .flags = sfLocked,
         .slot = 1,
         .index = 22,
         .controlType = ctBitList},
        {.path = "BATCH/",
         .type = vtRecord,
         .length = 0,
         .initial = Variant(),
         .relIndex = 8,
         .dataPos = -1,
         .mode = 3,
         .flags = 0,
         .slot = 1,
         .index = 24},
        {.path = "BATCH/BATCH_ID",
         .type = vtUnsigned32,
         .length = 4,
         .initial = Variant::Long(0),
         .relIndex = 8,
         .dataPos = 0,
         .mode = 144,
         .flags = 0,
         .slot = 1,
         .index = 24},
        {.path = "OUT/",
         .type = vtRecord,
         .length = 0,
         .initial = Variant(),
         .relIndex = 10,
         .dataPos = -1,
         .mode = 1,
         .flags = 0,
         .slot = 1,
         .index = 26},
        {.path = "OUT/StatusQuality",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(0),
         .relIndex = 10,
         .dataPos = 4,
         .mode = 144,
         .flags = sfLocked,
         .slot = 1,
         .index = 26,
         .controlType = ctValueList,
         .accessMask = 252},
        {.path = "OUT/StatusLimit",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(3),
         .relIndex = 10,
         .dataPos = 4,
         .mode = 144,
         .flags = sfLocked,
         .slot = 1,
         .index = 26,
         .controlType = ctValueList,
         .accessMask = 3},
        {.path = "OUT_SCALE/Unit",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(1349),
         .relIndex = 12,
         .dataPos = 8,
         .mode = 144,
         .flags = 0,
         .slot = 1,
         .index = 28,
         .controlType = ctValueList},
        {.path = "CHANNEL",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(273),
         .relIndex = 14,
         .dataPos = 0,
         .mode = 147,
         .flags = 0,
         .slot = 1,
         .index = 30,
         .controlType = ctValueList},
        {.path = "PV_FTIME",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Integer(0),
         .relIndex = 16,
         .dataPos = 0,
         .mode = 147,
         .flags = 0,
         .slot = 1,
         .index = 32,
         .unit = 900,
         .range = {{0.0, 10.0}}},
        {.path = "FSAFE_VALUE",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Integer(0),
         .relIndex = 18,
         .dataPos = 0,
         .mode = 147,
         .flags = 0,
         .slot = 1,
         .index = 34,
         .unit = 1349,
         .validity = false,
         .range = {{0.0, 8.507075866E+37}}},
        {.path = "ALARM_HYS",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Integer(1),
         .relIndex = 19,
         .dataPos = 0,
         .mode = 147,
         .flags = 0,
         .slot = 1,
         .index = 35,
         .unit = 1349,
         .range = {{0.0, 3.40282346E+38}}},
        {.path = "HI_HI_LIM",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Integer(200),
         .relIndex = 21,
         .dataPos = 0,
         .mode = 147,
         .flags = 0,
         .slot = 1,
         .index = 37,
         .unit = 1349},
        {.path = "LO_LO_ALM/TimeStamp",
         .type = vtTimeOfDay,
         .length = 8,
         .initial = Variant(),
         .relIndex = 33,
         .dataPos = 2,
         .mode = 144,
         .flags = sfLocked,
         .slot = 1,
         .index = 49},
        {.path = "SIMULATE/",
         .type = vtRecord,
         .length = 0,
         .initial = Variant(),
         .relIndex = 34,
         .dataPos = -1,
         .mode = 3,
         .flags = 0,
         .slot = 1,
         .index = 50},
        {.path = "SIMULATE/StatusQuality",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(0),
         .relIndex = 34,
         .dataPos = 0,
         .mode = SimulateMode,
         .flags = 0,
         .slot = 1,
         .index = 50,
         .controlType = ctValueList,
         .accessMask = 252},
        {.path = "SIMULATE/StatusLimit",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(0),
         .relIndex = 34,
         .dataPos = 0,
         .mode = SimulateMode,
         .flags = 0,
         .slot = 1,
         .index = 50,
         .controlType = ctValueList,
         .accessMask = 3},
        {.path = "SIMULATE/Value",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Integer(0),
         .relIndex = 34,
         .dataPos = 1,
         .mode = SimulateMode,
         .flags = 0,
         .slot = 1,
         .index = 50,
         .unit = 1349,
         .range = {{0.0, 8.507}}},
        {.path = "OUT_UNIT_TEXT",
         .type = vtString,
         .length = 16,
         .initial = Blanks(16),
         .relIndex = 35,
         .dataPos = 0,
         .mode = 147,
         .flags = 0,
         .slot = 1,
         .index = 51},
    };
    for (const auto& c : cases) {
        auto e = Get(AI + c.path);
        ASSERT_TRUE(e);
        CheckRow(*e, c, pbfFunctionAIBlock, 1);
    }
    // Byte-array members start as two zero bytes in raw byte order.
    auto current = Get(AI + "ALARM_SUM/Current");
    EXPECT_EQ(current->InitialValue.AsBytes(), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(current->InitialValue.LBound(), 0);
    EXPECT_TRUE(current->RawByteOrder);
    EXPECT_EQ(Position(AI + "OUT_UNIT_TEXT") - Position(AI + "BlockIndex"), 84);
    EXPECT_EQ(Position(AI + "BlockIndex") - Position("~/BLOCK/1"), 1 + 4); // after the kind and FB_1 entry
}

TEST_F(AITable, DirectoryEntryNamesSlotOne) {
    Build();
    const struct {
        std::string member;
        Variant value;
        int16_t dataPos;
    } cases[] = {{"Slot", Variant::Integer(1), 20},
                 {"Begin_Index", Variant::Integer(16), 21},
                 {"No_Pars", Variant::Integer(46), 22}};
    for (const auto& c : cases) {
        auto e = Get("DEVICE_DIR/Comp_Dir_Entry_FB_1/" + c.member);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->InitialValue, c.value) << c.member;
        EXPECT_EQ(e->DataPosition, c.dataPos) << c.member;
    }
}

// ---- MODE_BLK/Actual -------------------------------------------------------------------------------------

struct ModeCase {
    const char* name;
    Variant actual;
    bool manual;
};

class AIActualMode : public BuiltModel, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(AIActualMode, OutputLockAndDynamicFlag) {
    Build();
    const std::vector<std::string> members{AI + "OUT/Value", AI + "OUT/StatusQuality",
                                           AI + "OUT/StatusLimit"};
    // Bits the handler must keep: a marked-for-read member and a changed record node.
    for (const auto& path : members) {
        Get(path)->StatusFlags(sfMarkedRead | (GetParam().manual ? sfLocked : 0));
    }
    Get(AI + "OUT/")->StatusFlags(sfChanged | (GetParam().manual ? sfDynamic : 0));

    const auto announced = Change(AI + "MODE_BLK/Actual", GetParam().actual);

    const int32_t memberFlags = sfMarkedRead | (GetParam().manual ? 0 : sfLocked);
    for (const auto& path : members) {
        EXPECT_EQ(Get(path)->StatusFlags(), memberFlags) << path;
    }
    EXPECT_EQ(Get(AI + "OUT/")->StatusFlags(), sfChanged | (GetParam().manual ? 0 : sfDynamic));
    std::vector<std::string> output = members;
    output.push_back(AI + "OUT/");
    EXPECT_EQ(Only(announced, output), members); // once each, in order; the record node is not announced
}

INSTANTIATE_TEST_SUITE_P(Modes, AIActualMode,
                         ::testing::Values(ModeCase{"Manual", Variant::Integer(16), true},
                                           ModeCase{"Auto", Variant::Integer(8), false},
                                           ModeCase{"OutOfService", Variant::Integer(128), false},
                                           ModeCase{"ManualPlusAuto", Variant::Integer(24), false},
                                           ModeCase{"ManualAsLong", Variant::Long(16), true},
                                           ModeCase{"Empty", Variant(), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- OUT_SCALE/DecPoint ----------------------------------------------------------------------------------

TEST_F(AITable, DecPointAnnouncesEightValuesAndTheirFormatFollows) {
    Build();
    const std::vector<std::string> targets{AI + "OUT/Value",        AI + "ALARM_HYS",       AI + "HI_HI_LIM",
                                           AI + "HI_LIM",           AI + "LO_LIM",          AI + "LO_LO_LIM",
                                           AI + "OUT_SCALE/Up_Val", AI + "OUT_SCALE/Lo_Val"};
    auto announced = WithoutDataStatus(Change(AI + "OUT_SCALE/DecPoint", Variant::Integer(2)));
    ASSERT_FALSE(announced.empty());
    EXPECT_EQ(announced.back(), AI + "OUT_SCALE/DecPoint");
    announced.pop_back();
    EXPECT_EQ(announced, targets);
    EXPECT_EQ(Get(AI + "HI_LIM")->TransientValue, Variant::Integer(200));
    EXPECT_EQ(Get(AI + "HI_LIM")->ValueFormat, "0.00");
}

// ---- FSAFE_TYPE ------------------------------------------------------------------------------------------

TEST_F(AITable, FailSafeTypeZeroMakesValueValid) {
    Build();
    const struct {
        Variant type;
        bool valid;
    } cases[] = {{Variant::Integer(0), true},
                 {Variant::Integer(1), false},
                 {Variant::Integer(2), false},
                 {Variant(), true},
                 {Variant::Byte(0), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::com::CStr(c.type) + " " + c.type.TypeName());
        const auto announced = Change(AI + "FSAFE_TYPE", c.type);
        EXPECT_EQ(Get(AI + "FSAFE_VALUE")->Validity(), c.valid);
        EXPECT_EQ(Only(announced, {AI + "FSAFE_VALUE"}), std::vector<std::string>{AI + "FSAFE_VALUE"});
    }
}

// ---- OUT_SCALE/Unit and OUT_UNIT_TEXT --------------------------------------------------------------------

const std::vector<std::string> OutScaleTargets{
    AI + "OUT/Value",      AI + "OUT_SCALE/Up_Val", AI + "OUT_SCALE/Lo_Val", AI + "FSAFE_VALUE",
    AI + "ALARM_HYS",      AI + "HI_HI_LIM",        AI + "HI_LIM",           AI + "LO_LIM",
    AI + "LO_LO_LIM",      AI + "HI_HI_ALM/Value",  AI + "HI_ALM/Value",     AI + "LO_ALM/Value",
    AI + "LO_LO_ALM/Value"};

TEST_F(AITable, OutScaleUnitConvertsThirteenValuesOnceInOrder) {
    Build();
    const auto announced = Change(AI + "OUT_SCALE/Unit", Variant::Integer(1347));
    EXPECT_EQ(Only(announced, OutScaleTargets), OutScaleTargets);
    for (const auto& path : OutScaleTargets) {
        EXPECT_EQ(Get(path)->nTransientUnit, 1347) << path;
    }
    // Converted once: 200 m³/h is 200 / 3600 m³/s, not that divided again.
    EXPECT_EQ(Get(AI + "HI_LIM")->TransientValue, Variant::Single(static_cast<float>(200.0 / 3600.0)));
    EXPECT_EQ(Get(AI + "OUT_SCALE/Up_Val")->TransientValue,
              Variant::Single(static_cast<float>(100.0 / 3600.0)));
    // Empty alarm values keep their number but follow the unit.
    EXPECT_EQ(Get(AI + "HI_ALM/Value")->TransientValue, Variant());
    // Values measured in the channel's unit are not the output scale's.
    EXPECT_EQ(Get(AI + "PV_SCALE/Up_Val")->nTransientUnit, 1349);
}

TEST_F(AITable, OutScaleUnitWithoutNotifyConvertsSilently) {
    Build();
    auto unit = Get(AI + "OUT_SCALE/Unit");
    unit->TransientValue = Variant::Integer(1347);
    m_View->Announced.clear();
    AIUnitParameterChanged(unit, Params(), true);
    EXPECT_TRUE(m_View->Announced.empty());
    EXPECT_EQ(Get(AI + "LO_LO_ALM/Value")->nTransientUnit, 1347);
    EXPECT_EQ(Get(AI + "HI_HI_LIM")->TransientValue, Variant::Single(static_cast<float>(200.0 / 3600.0)));
}

struct UnitTextCase {
    const char* name;
    std::string text;
    std::string listEntry; // the text as the value list shows it
};

class AIUnitText : public BuiltModel, public ::testing::WithParamInterface<UnitTextCase> {};

TEST_P(AIUnitText, BecomesTheTextOfUnit1995) {
    Build();
    auto unit = Get(AI + "OUT_SCALE/Unit");
    unit->ValueList = "1349:m³/h|1995:|1998:Unknown";
    const auto announced = Change(AI + "OUT_UNIT_TEXT", Variant::String(GetParam().text));
    EXPECT_EQ(m_Model->PROFIBUSProfil3Units().PROFIBUSProfil3UnitString(1995), GetParam().text);
    EXPECT_EQ(m_Model->PROFIBUSProfil3Units().UnitClass(1995), blocks::units::uccCalc);
    EXPECT_EQ(unit->ValueList, "1349:m³/h|1995:" + GetParam().listEntry + "|1998:Unknown");
    EXPECT_EQ(unit->GetStrValueFromIdxList(1998), "Unknown");
    // OUT_SCALE/Unit is announced and runs its branch once more: the units agree, so nothing converts, but
    // the thirteen values are announced again.
    EXPECT_EQ(Only(announced, {AI + "OUT_SCALE/Unit"}), std::vector<std::string>{AI + "OUT_SCALE/Unit"});
    EXPECT_EQ(Only(announced, OutScaleTargets), OutScaleTargets);
    EXPECT_EQ(Get(AI + "HI_LIM")->TransientValue, Variant::Integer(200));
}

INSTANTIATE_TEST_SUITE_P(Texts, AIUnitText,
                         ::testing::Values(UnitTextCase{"TrailingBlanks", "kg/batch        ",
                                                        "kg/batch        "},
                                           UnitTextCase{"NonAscii", "m³/Charge", "m³/Charge"},
                                           // A "|" from the device must not add or shadow list entries.
                                           UnitTextCase{"Separator", "x|1998:y", "x 1998:y"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AITable, UnitTextWithoutNotifyAnnouncesNothing) {
    Build();
    auto text = Get(AI + "OUT_UNIT_TEXT");
    text->TransientValue = Variant::String("bbl/d ");
    m_View->Announced.clear();
    AIUnitParameterChanged(text, Params(), true);
    EXPECT_TRUE(m_View->Announced.empty());
    EXPECT_EQ(m_Model->PROFIBUSProfil3Units().PROFIBUSProfil3UnitString(1995), "bbl/d ");
}

// ---- CHANNEL switch (the manufacturer handlers on the AI block's elements) -------------------------------

TEST_F(AITable, ChannelSwitchMovesScalingUnitsAndRebuildsNavigation) {
    auto state = std::make_shared<RecordingState>();
    m_Context->DTMState(state);
    Build();
    const std::vector<std::string> scaling{AI + "PV_SCALE/Up_Val", AI + "PV_SCALE/Lo_Val",
                                           AI + "SIMULATE/Value"};
    const struct {
        int16_t channel;
        int16_t unit;
    } steps[] = {{277, 1322}, {273, 1349}, {277, 1322}};
    int calls = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.channel);
        const auto announced = Change(AI + "CHANNEL", Variant::Integer(step.channel));
        for (const auto& path : scaling) {
            EXPECT_EQ(Get(path)->nTransientUnit, step.unit) << path;
        }
        EXPECT_EQ(Only(announced, scaling), scaling);
        EXPECT_EQ(state->Calls, ++calls);
    }
    // The values keep their numbers; only their unit code names the new quantity.
    EXPECT_EQ(Get(AI + "PV_SCALE/Up_Val")->TransientValue, Variant::Integer(100));
}

TEST_F(AITable, ChannelSwitchWithoutNavigationCapability) {
    m_Context->DTMState(std::make_shared<platform::com::Object>());
    Build();
    Change(AI + "CHANNEL", Variant::Integer(277));
    EXPECT_EQ(Get(AI + "SIMULATE/Value")->nTransientUnit, 1322);
}

// ---- Elements the handlers leave alone -------------------------------------------------------------------

TEST_F(AITable, OtherElementsAndOtherBlocksChangeNothing) {
    Build();
    auto announced = WithoutDataStatus(Change(AI + "PV_FTIME", Variant::Integer(3)));
    EXPECT_EQ(announced, std::vector<std::string>{AI + "PV_FTIME"});

    // Block 1's actual mode handed over as block 2's: the names do not match.
    auto actual = Get(AI + "MODE_BLK/Actual");
    actual->TransientValue = Variant::Integer(16);
    m_View->Announced.clear();
    AIParameterChanged(2, actual, *m_Context);
    EXPECT_TRUE(m_View->Announced.empty());
    EXPECT_EQ(Get(AI + "OUT/Value")->StatusFlags() & sfLocked, sfLocked);
}

} // namespace
