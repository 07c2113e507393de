// Tests of the flow transducer block: its rows after a whole model build, the settings that open the low-flow
// cut-off, and the unit-change handler with its follow-up in the AI scaling.
#include "blocks/tables/DataModel_P3_TB_FlowVarAr.h"

#include "blocks/tables/DataModel_P3_FB_AI.h"
#include "tests/blocks/tables/BuiltModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace blocks::tables;
using namespace blocks::tables::testing;
using namespace datamodel;
using platform::com::Variant;

const std::string TB = "TRANS/1/FlowVarAr/";
const std::string AI = "FUNC/1/AI/";

TEST(TransducerPrefix, IsDecimalBlockNumber) {
    EXPECT_EQ(GetTBBlockPathPrefix(1), "TRANS/1/FlowVarAr/");
    EXPECT_EQ(GetTBBlockPathPrefix(12), "TRANS/12/FlowVarAr/");
}

using TransducerTable = BuiltModel;

// A few rows of every kind: not addressed, record node, list member, decimal initial values as Double, unit
// parameters with user level 2, a shared-record status; flags as the build's final pass leaves them (the
// dynamic bit cleared), addresses by slot 4 and 16 + RelIndex.
TEST_F(TransducerTable, RowsAfterBuild) {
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
        {.path = "BLK_OBJ/",
         .type = vtRecord,
         .length = 0,
         .initial = Variant(),
         .relIndex = 0,
         .dataPos = -1,
         .mode = 1,
         .flags = 0,
         .slot = 4,
         .index = 16},
        {.path = "BLK_OBJ/Profile",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(16386),
         .relIndex = 0,
         .dataPos = 10,
         .mode = 144,
         .flags = sfLocked,
         .slot = 4,
         .index = 16,
         .controlType = ctValueList},
        {.path = "BLK_OBJ/Address_of_View_1",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(1264),
         .relIndex = 0,
         .dataPos = 17,
         .mode = 144,
         .flags = sfLocked,
         .slot = 4,
         .index = 16},
        {.path = "TAG_DESC",
         .type = vtString,
         .length = 32,
         .initial = Blanks(32),
         .relIndex = 2,
         .dataPos = 0,
         .mode = 147,
         .flags = 0,
         .slot = 4,
         .index = 18},
        {.path = "MODE_BLK/Permitted",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(8),
         .relIndex = 6,
         .dataPos = 1,
         .mode = 144,
         .flags = sfLocked,
         .slot = 4,
         .index = 22,
         .controlType = ctBitList},
        {.path = "ALARM_SUM/Disabled",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(0),
         .relIndex = 7,
         .dataPos = 6,
         .mode = 144,
         .flags = sfLocked,
         .slot = 4,
         .index = 23,
         .controlType = ctBitList},
        {.path = "CALIBR_FACTOR",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Double(1.0),
         .relIndex = 8,
         .dataPos = 0,
         .mode = 145,
         .flags = sfLocked,
         .slot = 4,
         .index = 24},
        {.path = "LOW_FLOW_CUTOFF",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Double(0.0),
         .relIndex = 9,
         .dataPos = 0,
         .mode = 145,
         .flags = sfLocked,
         .slot = 4,
         .index = 25,
         .unit = 1349},
        {.path = "NOMINAL_SIZE",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Double(0.0),
         .relIndex = 15,
         .dataPos = 0,
         .mode = 145,
         .flags = sfLocked,
         .slot = 4,
         .index = 31,
         .unit = 1013,
         .level = 2,
         .controlType = ctValueList},
        {.path = "VOLUME_FLOW/Status",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(3),
         .relIndex = 17,
         .dataPos = 4,
         .mode = 144,
         .flags = sfLocked,
         .slot = 4,
         .index = 33,
         .controlType = ctValueList},
        {.path = "VOLUME_FLOW_UNITS",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(1349),
         .relIndex = 18,
         .dataPos = 0,
         .mode = 147,
         .flags = 0,
         .slot = 4,
         .index = 34,
         .level = 2,
         .controlType = ctValueList},
        {.path = "VOLUME_FLOW_HI_LIMIT",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Double(0.8),
         .relIndex = 20,
         .dataPos = 0,
         .mode = 145,
         .flags = sfLocked,
         .slot = 4,
         .index = 36,
         .unit = 1349},
        {.path = "MASS_FLOW/Value",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Double(0.0),
         .relIndex = 21,
         .dataPos = 0,
         .mode = 144,
         .flags = sfLocked,
         .slot = 4,
         .index = 37,
         .unit = 1322},
        {.path = "MASS_FLOW_HI_LIMIT",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Double(0.8),
         .relIndex = 24,
         .dataPos = 0,
         .mode = 145,
         .flags = sfLocked,
         .slot = 4,
         .index = 40,
         .unit = 1322},
    };
    for (const auto& c : cases) {
        auto e = Get(TB + c.path);
        ASSERT_TRUE(e);
        CheckRow(*e, c, pbfTransducerBlock, 1);
    }
    // The 47 rows lie together in table order, between the physical block and the manufacturer rows.
    EXPECT_EQ(Position(TB + "MASS_FLOW_HI_LIMIT") - Position(TB + "BlockIndex"), 46);
    EXPECT_EQ(Position(TB + "ZERO_POINT") - Position(TB + "LOW_FLOW_CUTOFF"), 1);
    EXPECT_LT(Position("PHYS/MANU/CONE_NUMBER_TEXT"), Position(TB + "BlockIndex"));
    EXPECT_LT(Position(TB + "MASS_FLOW_HI_LIMIT"), Position(TB + "MANU/CUT_OFF_HYSTERESIS"));
}

TEST_F(TransducerTable, DirectoryEntry) {
    Build();
    const struct {
        std::string member;
        Variant value;
        int16_t dataPos;
    } cases[] = {{"Slot", Variant::Integer(4), 16},
                 {"Begin_Index", Variant::Integer(16), 17},
                 {"No_Pars", Variant::Integer(82), 18}};
    for (const auto& c : cases) {
        auto e = Get("DEVICE_DIR/Comp_Dir_Entry_TB_1/" + c.member);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->InitialValue, c.value) << c.member;
        EXPECT_EQ(e->RelIndex, 1) << c.member;
        EXPECT_EQ(e->DataPosition, c.dataPos) << c.member;
    }
}

// ---- Settings that open LOW_FLOW_CUTOFF ------------------------------------------------------------------

struct CutoffCase {
    const char* name;
    std::optional<std::string> ini;
    int32_t mode;
    int32_t flags;
    bool range;
};

class LowFlowCutoffSettings : public BuiltModel, public ::testing::WithParamInterface<CutoffCase> {};

TEST_P(LowFlowCutoffSettings, ModeFlagsAndRange) {
    IniText = GetParam().ini;
    Build();
    auto cutoff = Get(TB + "LOW_FLOW_CUTOFF");
    ASSERT_TRUE(cutoff);
    EXPECT_EQ(cutoff->ElementMode, GetParam().mode);
    EXPECT_EQ(cutoff->StatusFlags(), GetParam().flags);
    Variant min, max;
    ASSERT_EQ(cutoff->GetRange(0, min, max), GetParam().range);
    if (GetParam().range) {
        EXPECT_EQ(min, Variant::Double(0.0));
        EXPECT_EQ(max, Variant::Double(0.0));
    }
    // The rest of the row does not depend on the settings.
    EXPECT_EQ(cutoff->RelIndex, 9);
    EXPECT_EQ(cutoff->nInitUnit, 1349);
    EXPECT_EQ(cutoff->index, 25);
}

INSTANTIATE_TEST_SUITE_P(
    Ini, LowFlowCutoffSettings,
    ::testing::Values(
        CutoffCase{"NoFile", std::nullopt, 145, sfLocked, false},
        CutoffCase{"NoKeys", "[Advanced]\nOther=TRUE\n", 145, sfLocked, false},
        CutoffCase{"WritableAnyCase", "[Advanced]\nLowFlowCutoffWritable=tRuE\n", 147, 0, false},
        CutoffCase{"WritableAndRange",
                   "[Advanced]\nLowFlowCutoffWritable=TRUE\nLowFlowCutoffRangeValidation=true\n", 147, 0,
                   true},
        CutoffCase{"RangeWithoutWritable", "[Advanced]\nLowFlowCutoffRangeValidation=TRUE\n", 145, sfLocked,
                   false},
        CutoffCase{"WritableNotTrue",
                   "[Advanced]\nLowFlowCutoffWritable=yes\nLowFlowCutoffRangeValidation=TRUE\n", 145,
                   sfLocked, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Unit-change handler ---------------------------------------------------------------------------------

struct UnitChangeCase {
    const char* name;
    std::string unitPath; // relative to the transducer prefix
    int16_t newUnit;
    Variant aiChannel;                  // what the AI block processes
    std::vector<std::string> converted; // transducer and AI paths, in the order converted and announced
    bool aiFollows;
};

class TransducerUnitChange : public BuiltModel, public ::testing::WithParamInterface<UnitChangeCase> {};

// Every value a flow unit may move, so a case can say which of them moved and in which order.
const std::vector<std::string> AllDependants{
    TB + "LOW_FLOW_CUTOFF",      TB + "ZERO_POINT",           TB + "VOLUME_FLOW/Value",
    TB + "VOLUME_FLOW_LO_LIMIT", TB + "VOLUME_FLOW_HI_LIMIT", TB + "MASS_FLOW/Value",
    TB + "MASS_FLOW_LO_LIMIT",   TB + "MASS_FLOW_HI_LIMIT",   AI + "PV_SCALE/Lo_Val",
    AI + "PV_SCALE/Up_Val",      AI + "SIMULATE/Value"};

TEST_P(TransducerUnitChange, ConvertsItsValuesThenTheAIScaling) {
    const auto& c = GetParam();
    Build();
    Get(AI + "CHANNEL")->TransientValue = c.aiChannel;
    auto scaleUp = Get(AI + "PV_SCALE/Up_Val");
    const int16_t scaleUnitBefore = scaleUp->nTransientUnit;

    const auto announced = Change(TB + c.unitPath, Variant::Integer(c.newUnit));
    EXPECT_EQ(Only(announced, AllDependants), c.converted);
    for (const auto& path : c.converted) {
        EXPECT_EQ(Get(path)->nTransientUnit, c.newUnit) << path;
    }
    if (!c.aiFollows) {
        EXPECT_EQ(scaleUp->nTransientUnit, scaleUnitBefore);
        EXPECT_EQ(scaleUp->TransientValue, Variant::Integer(100));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Units, TransducerUnitChange,
    ::testing::Values(
        UnitChangeCase{"VolumeOnVolumeChannel",
                       "VOLUME_FLOW_UNITS",
                       1347,
                       Variant::Integer(273),
                       {TB + "LOW_FLOW_CUTOFF", TB + "VOLUME_FLOW/Value", TB + "VOLUME_FLOW_LO_LIMIT",
                        TB + "VOLUME_FLOW_HI_LIMIT", AI + "PV_SCALE/Lo_Val", AI + "PV_SCALE/Up_Val",
                        AI + "SIMULATE/Value"},
                       true},
        UnitChangeCase{"VolumeOnMassChannel",
                       "VOLUME_FLOW_UNITS",
                       1347,
                       Variant::Integer(277),
                       {TB + "LOW_FLOW_CUTOFF", TB + "VOLUME_FLOW/Value", TB + "VOLUME_FLOW_LO_LIMIT",
                        TB + "VOLUME_FLOW_HI_LIMIT"},
                       false},
        UnitChangeCase{"MassOnMassChannel",
                       "MASS_FLOW_UNITS",
                       1324,
                       Variant::Integer(277),
                       {TB + "MASS_FLOW/Value", TB + "MASS_FLOW_LO_LIMIT", TB + "MASS_FLOW_HI_LIMIT",
                        AI + "PV_SCALE/Lo_Val", AI + "PV_SCALE/Up_Val", AI + "SIMULATE/Value"},
                       true},
        UnitChangeCase{"MassOnVolumeChannel",
                       "MASS_FLOW_UNITS",
                       1324,
                       Variant::Integer(273),
                       {TB + "MASS_FLOW/Value", TB + "MASS_FLOW_LO_LIMIT", TB + "MASS_FLOW_HI_LIMIT"},
                       false},
        UnitChangeCase{
            "ZeroPoint", "ZERO_POINT_UNIT", 1347, Variant::Integer(273), {TB + "ZERO_POINT"}, false},
        UnitChangeCase{
            "NominalSizeIsNotConvertedHere", "NOMINAL_SIZE_UNITS", 1019, Variant::Integer(273), {}, false},
        UnitChangeCase{"OtherElement", "CALIBR_FACTOR", 2, Variant::Integer(273), {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The numbers move with the units: the high limit 0.8 m³/h is 0.8 / 3600 m³/s, and the AI scaling on the
// volume channel follows in the same unit.
TEST_F(TransducerTable, VolumeUnitChangeConvertsValues) {
    Build();
    Get(TB + "VOLUME_FLOW_HI_LIMIT")->TransientValue = Variant::Double(3.6);
    Change(TB + "VOLUME_FLOW_UNITS", Variant::Integer(1347));
    EXPECT_EQ(Get(TB + "VOLUME_FLOW_HI_LIMIT")->TransientValue, Variant::Single(0.001f));
    EXPECT_EQ(Get(AI + "PV_SCALE/Up_Val")->TransientValue,
              Variant::Single(static_cast<float>(100.0 / 3600.0)));
    // Initial values and units are never touched by a conversion.
    EXPECT_EQ(Get(TB + "VOLUME_FLOW_HI_LIMIT")->InitialValue, Variant::Double(0.8));
    EXPECT_EQ(Get(TB + "VOLUME_FLOW_HI_LIMIT")->nInitUnit, 1349);
}

// Only AI blocks are walked: the totalizer slots 2 and 3 have no AI CHANNEL and are skipped, and the walk
// ends at the directory's declared number of function blocks.
TEST_F(TransducerTable, AIScalingWalkSkipsTotalizersAndStopsAtNumberFB) {
    Build();
    auto unit = Get(TB + "VOLUME_FLOW_UNITS");
    unit->TransientValue = Variant::Integer(1347);
    Get("DEVICE_DIR/Comp_List_Dir_Entries/Number_FB")->InitialValue = Variant::Integer(0);
    ConvertAIScalingForChannel(unit, Variant::Integer(273), *m_Context);
    EXPECT_EQ(Get(AI + "PV_SCALE/Up_Val")->nTransientUnit, 1349);

    Get("DEVICE_DIR/Comp_List_Dir_Entries/Number_FB")->InitialValue = Variant::Integer(3);
    ConvertAIScalingForChannel(unit, Variant::Integer(273), *m_Context);
    EXPECT_EQ(Get(AI + "PV_SCALE/Up_Val")->nTransientUnit, 1347);
}

} // namespace
