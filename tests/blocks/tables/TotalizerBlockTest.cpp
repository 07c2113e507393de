// Tests of the totalizer blocks: the per-block rows after a whole model build, the limit seeds taken from the
// transducer limits, and the totalizer-unit handler.
#include "blocks/tables/DataModel_P3_FB_TOT.h"

#include "blocks/tables/DataModel_P3_DeviceDir.h"
#include "blocks/tables/DataModel_P3_TB_FlowVarAr.h"
#include "tests/blocks/tables/BuiltModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace blocks::tables;
using namespace blocks::tables::testing;
using namespace datamodel;
using platform::com::Variant;

constexpr double FiveYears = 157788000.0;

TEST(TOTPrefix, DecimalBlockNumber) {
    EXPECT_EQ(GetTOTBlockPathPrefix(2), "FUNC/2/TOT/");
    EXPECT_EQ(GetTOTBlockPathPrefix(3), "FUNC/3/TOT/");
    EXPECT_EQ(GetTOTBlockPathPrefix(-4), "FUNC/-4/TOT/");
}

// What the block number decides.
struct TotalizerCase {
    int16_t block;
    int16_t channel;
    int16_t unit;
    int16_t directoryPosition;
    int16_t viewAddress;
};

class TotalizerRows : public BuiltModel, public ::testing::WithParamInterface<TotalizerCase> {};

// Computed cells of both blocks: the block number in BlockIndex and the view address, the per-block channel
// and unit, values added and then overwritten (mode 128 not 8, permitted 8 not 152, 32 blanks, the unit and
// channel), the limits seeded from the transducer's Double 0.8 (126230400 exactly), the shared status byte.
TEST_P(TotalizerRows, AfterBuild) {
    const auto& b = GetParam();
    Build();
    const std::string prefix = GetTOTBlockPathPrefix(b.block);
    const int16_t s = b.block;
    const double hi = 126230400.0;
    const std::vector<RowCase> cases{
        {.path = "BlockIndex",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(s),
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
         .mode = 145,
         .flags = 0,
         .slot = s,
         .index = 16},
        {.path = "BLK_OBJ/Address_of_View_1",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(b.viewAddress),
         .relIndex = 0,
         .dataPos = 17,
         .mode = 144,
         .flags = sfLocked,
         .slot = s,
         .index = 16},
        {.path = "ST_REV",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(0),
         .relIndex = 1,
         .dataPos = 0,
         .mode = 145,
         .flags = sfLocked,
         .slot = s,
         .index = 17,
         .level = 2},
        {.path = "TAG_DESC",
         .type = vtString,
         .length = 32,
         .initial = Blanks(32),
         .relIndex = 2,
         .dataPos = 0,
         .mode = 147,
         .flags = 0,
         .slot = s,
         .index = 18},
        {.path = "MODE_BLK/Actual",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(128),
         .relIndex = 6,
         .dataPos = 0,
         .mode = 144,
         .flags = sfLocked,
         .slot = s,
         .index = 22,
         .controlType = ctValueList},
        {.path = "MODE_BLK/Permitted",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(8),
         .relIndex = 6,
         .dataPos = 1,
         .mode = 144,
         .flags = sfLocked,
         .slot = s,
         .index = 22,
         .controlType = ctBitList},
        {.path = "BATCH/",
         .type = vtRecord,
         .length = 0,
         .initial = Variant(),
         .relIndex = 8,
         .dataPos = -1,
         .mode = 147,
         .flags = 0,
         .slot = s,
         .index = 24},
        {.path = "BATCH/BATCH_ID",
         .type = vtUnsigned32,
         .length = 4,
         .initial = Variant::Long(0),
         .relIndex = 8,
         .dataPos = 0,
         .mode = 144,
         .flags = 0,
         .slot = s,
         .index = 24},
        {.path = "TOTAL/Value",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Integer(0),
         .relIndex = 10,
         .dataPos = 0,
         .mode = 144,
         .flags = sfLocked,
         .slot = s,
         .index = 26,
         .unit = b.unit},
        {.path = "TOTAL/StatusQuality",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(79),
         .relIndex = 10,
         .dataPos = 4,
         .mode = 144,
         .flags = sfLocked,
         .slot = s,
         .index = 26,
         .controlType = ctValueList,
         .accessMask = 252},
        {.path = "TOTAL/StatusLimit",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(0),
         .relIndex = 10,
         .dataPos = 4,
         .mode = 144,
         .flags = sfLocked,
         .slot = s,
         .index = 26,
         .controlType = ctValueList,
         .accessMask = 3},
        {.path = "UNIT_TOT",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(b.unit),
         .relIndex = 11,
         .dataPos = 0,
         .mode = 147,
         .flags = 0,
         .slot = s,
         .index = 27,
         .controlType = ctValueList},
        {.path = "CHANNEL",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(b.channel),
         .relIndex = 12,
         .dataPos = 0,
         .mode = 147,
         .flags = 0,
         .slot = s,
         .index = 28,
         .controlType = ctValueList},
        {.path = "PRESET_TOT",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Integer(0),
         .relIndex = 16,
         .dataPos = 0,
         .mode = 147,
         .flags = 0,
         .slot = s,
         .index = 32,
         .unit = b.unit},
        {.path = "ALARM_HYS",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Double(hi / 200),
         .relIndex = 17,
         .dataPos = 0,
         .mode = 147,
         .flags = 0,
         .slot = s,
         .index = 33,
         .unit = b.unit},
        {.path = "HI_HI_LIM",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Double(hi),
         .relIndex = 18,
         .dataPos = 0,
         .mode = 147,
         .flags = 0,
         .slot = s,
         .index = 34,
         .unit = b.unit},
        {.path = "HI_LIM",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Double(hi),
         .relIndex = 19,
         .dataPos = 0,
         .mode = 147,
         .flags = 0,
         .slot = s,
         .index = 35,
         .unit = b.unit},
        {.path = "LO_LIM",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Double(0.0),
         .relIndex = 20,
         .dataPos = 0,
         .mode = 147,
         .flags = 0,
         .slot = s,
         .index = 36,
         .unit = b.unit},
        {.path = "LO_LO_LIM",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Double(0.0),
         .relIndex = 21,
         .dataPos = 0,
         .mode = 147,
         .flags = 0,
         .slot = s,
         .index = 37,
         .unit = b.unit},
        {.path = "HI_HI_ALM/",
         .type = vtRecord,
         .length = 0,
         .initial = Variant(),
         .relIndex = 22,
         .dataPos = -1,
         .mode = 1,
         .flags = 0,
         .slot = s,
         .index = 38},
        {.path = "LO_LO_ALM/",
         .type = vtRecord,
         .length = 0,
         .initial = Variant(),
         .relIndex = 25,
         .dataPos = -1,
         .mode = 1,
         .flags = 0,
         .slot = s,
         .index = 41},
        {.path = "LO_LO_ALM/Value",
         .type = vtFloat,
         .length = 4,
         .initial = Variant(),
         .relIndex = 25,
         .dataPos = 12,
         .mode = 144,
         .flags = sfLocked,
         .slot = s,
         .index = 41,
         .unit = b.unit},
    };
    for (const auto& c : cases) {
        auto e = Get(prefix + c.path);
        ASSERT_TRUE(e);
        CheckRow(*e, c, pbfFunctionTOTBlock, b.block);
    }
    EXPECT_EQ(Position(prefix + "LO_LO_ALM/Value") - Position(prefix + "BlockIndex"), 71);

    const std::string entry = "DEVICE_DIR/Comp_Dir_Entry_FB_" + std::to_string(b.block) + "/";
    const struct {
        std::string member;
        Variant value;
        int16_t offset;
    } members[] = {{"Slot", Variant::Integer(b.block), 0},
                   {"Begin_Index", Variant::Integer(16), 1},
                   {"No_Pars", Variant::Integer(36), 2}};
    for (const auto& m : members) {
        auto e = Get(entry + m.member);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->InitialValue, m.value) << m.member;
        EXPECT_EQ(e->RelIndex, 1) << m.member;
        EXPECT_EQ(e->DataPosition, b.directoryPosition + m.offset) << m.member;
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, TotalizerRows,
                         ::testing::Values(TotalizerCase{2, 277, 1088, 24, 752},
                                           TotalizerCase{3, 273, 1034, 28, 1008}),
                         [](const auto& info) { return "Block" + std::to_string(info.param.block); });

// The seeds are read from whatever the transducer limits' initial values are when the block is built; every
// number other than 2 takes the volume limits.
TEST(TotalizerSeeds, FollowTheTransducerInitialValues) {
    auto context = std::make_shared<platform::runtime::DTMContext>();
    context->InstallFolder(std::filesystem::temp_directory_path().string() + "/no_such_install_folder");
    auto& parameters = context->Parameters();
    CreateDeviceDirParameters(parameters);
    CreateTBFlowVarArParameters(1, *context);
    const std::string tb = GetTBBlockPathPrefix(1);
    auto set = [&](const std::string& path, double value) {
        std::dynamic_pointer_cast<clsDataElement>(parameters.GetElement(tb + path))->InitialValue =
            Variant::Double(value);
    };
    set("MASS_FLOW_LO_LIMIT", 0.25);
    set("MASS_FLOW_HI_LIMIT", 2.5);
    set("VOLUME_FLOW_LO_LIMIT", 0.1);
    set("VOLUME_FLOW_HI_LIMIT", 0.5);
    CreateTOTParameters(2, *context);
    CreateTOTParameters(7, *context);

    const struct {
        std::string prefix;
        double lo;
        double hi;
        Variant channel;
    } cases[] = {{"FUNC/2/TOT/", 0.25 * FiveYears, 2.5 * FiveYears, Variant::Integer(277)},
                 {"FUNC/7/TOT/", 0.1 * FiveYears, 0.5 * FiveYears, Variant::Integer(273)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        auto value = [&](const std::string& path) {
            return std::dynamic_pointer_cast<clsDataElement>(parameters.GetElement(c.prefix + path))
                ->InitialValue;
        };
        EXPECT_EQ(value("HI_HI_LIM"), Variant::Double(c.hi));
        EXPECT_EQ(value("HI_LIM"), Variant::Double(c.hi));
        EXPECT_EQ(value("LO_LIM"), Variant::Double(c.lo));
        EXPECT_EQ(value("LO_LO_LIM"), Variant::Double(c.lo));
        EXPECT_EQ(value("ALARM_HYS"), Variant::Double((c.hi - c.lo) / 200));
        EXPECT_EQ(value("CHANNEL"), c.channel);
    }
    EXPECT_EQ(std::dynamic_pointer_cast<clsDataElement>(
                  parameters.GetElement("DEVICE_DIR/Comp_Dir_Entry_FB_7/Slot"))
                  ->DataPosition,
              28);
}

// n x 256 + 240 is a 16-bit view address: block 127 still fits, 128 raises Overflow instead of wrapping.
TEST(TotalizerSeeds, ViewAddressBeyondSixteenBitsRaises) {
    auto context = std::make_shared<platform::runtime::DTMContext>();
    context->InstallFolder(std::filesystem::temp_directory_path().string() + "/no_such_install_folder");
    CreateDeviceDirParameters(context->Parameters());
    CreateTBFlowVarArParameters(1, *context);
    CreateTOTParameters(127, *context);
    EXPECT_EQ(std::dynamic_pointer_cast<clsDataElement>(
                  context->Parameters().GetElement("FUNC/127/TOT/BLK_OBJ/Address_of_View_1"))
                  ->InitialValue,
              Variant::Integer(32752));
    try {
        CreateTOTParameters(128, *context);
        FAIL() << "no error";
    } catch (const platform::com::ComError& error) {
        EXPECT_EQ(error.Number(), 6);
    }
    EXPECT_EQ(context->Parameters().GetElement("FUNC/128/TOT/BlockIndex"), nullptr);
}

TEST(TotalizerSeeds, MissingTransducerEndsTheBuild) {
    auto context = std::make_shared<platform::runtime::DTMContext>();
    EXPECT_THROW(CreateTOTParameters(2, *context), platform::com::ComError);
}

// ---- UNIT_TOT handler ------------------------------------------------------------------------------------

using TotalizerHandler = BuiltModel;

std::vector<std::string> Targets(const std::string& prefix) {
    std::vector<std::string> paths;
    for (const char* name :
         {"TOTAL/Value", "PRESET_TOT", "ALARM_HYS", "HI_HI_LIM", "HI_LIM", "LO_LIM", "LO_LO_LIM",
          "HI_HI_ALM/Value", "HI_ALM/Value", "LO_ALM/Value", "LO_LO_ALM/Value"}) {
        paths.push_back(prefix + name);
    }
    return paths;
}

TEST_F(TotalizerHandler, UnitTotConvertsElevenTargetsOneAfterTheOther) {
    Build();
    const auto targets2 = Targets("FUNC/2/TOT/");
    const auto targets3 = Targets("FUNC/3/TOT/");
    Get("FUNC/2/TOT/TOTAL/Value")->TransientValue = Variant::Double(2.5);

    // When a target is announced, the next one must still be in the old unit.
    std::vector<int16_t> nextUnitWhenAnnounced;
    m_View->OnAnnounce = [&](const std::string& name) {
        auto it = std::find(targets2.begin(), targets2.end(), name);
        if (it != targets2.end() && it + 1 != targets2.end()) {
            nextUnitWhenAnnounced.push_back(Get(*(it + 1))->nTransientUnit);
        }
    };
    const auto announced = Change("FUNC/2/TOT/UNIT_TOT", Variant::Integer(1089)); // kg -> g

    EXPECT_EQ(Only(announced, targets2), targets2);
    EXPECT_EQ(nextUnitWhenAnnounced, std::vector<int16_t>(10, 1088));
    EXPECT_TRUE(Only(announced, targets3).empty());
    for (const auto& path : targets2) {
        auto e = Get(path);
        EXPECT_EQ(e->nTransientUnit, 1089) << path;
        EXPECT_EQ(e->nInitUnit, 1088) << path;
    }
    EXPECT_EQ(Get("FUNC/2/TOT/TOTAL/Value")->TransientValue, Variant::Single(2500.0f));
    EXPECT_EQ(Get("FUNC/2/TOT/HI_HI_LIM")->TransientValue, Variant::Single(126230400.0f * 1000.0f));
    EXPECT_EQ(Get("FUNC/2/TOT/HI_HI_LIM")->InitialValue, Variant::Double(126230400.0));
    for (const auto& path : targets3) {
        EXPECT_EQ(Get(path)->nTransientUnit, 1034) << path;
    }
}

TEST_F(TotalizerHandler, OtherElementsConvertNothing) {
    Build();
    const auto targets2 = Targets("FUNC/2/TOT/");
    const struct {
        std::string path;
        Variant value;
    } cases[] = {{"FUNC/2/TOT/TOTAL/Value", Variant::Double(5.0)},
                 {"FUNC/2/TOT/CHANNEL", Variant::Integer(273)},
                 {"FUNC/2/TOT/PRESET_TOT", Variant::Double(1.0)},
                 {"FUNC/3/TOT/SET_TOT", Variant::Integer(1)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto announced = WithoutDataStatus(Change(c.path, c.value));
        EXPECT_EQ(announced, std::vector<std::string>{c.path});
        EXPECT_EQ(Get("FUNC/2/TOT/HI_LIM")->nTransientUnit, 1088);
    }
    // Block 3's unit parameter handed over as block 2's: the names do not match.
    auto unit3 = Get("FUNC/3/TOT/UNIT_TOT");
    unit3->TransientValue = Variant::Integer(1038);
    m_View->Announced.clear();
    TOTParameterChanged(2, unit3, *m_Context);
    EXPECT_TRUE(m_View->Announced.empty());
}

} // namespace
