// Tests of the model build: the add-parameter operation, block addressing, the internal and slave parameter
// set elements, the addressing pass, the trace-file size check and the process-data channels.
#include "datamodel/ModelBuild.h"

#include "datamodel/DataModelHelpers.h"
#include "platform/com/ComError.h"
#include "tests/datamodel/ModelFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using datamodel::clsDataElement;
using datamodel::testing::ModelContext;
using platform::com::ComError;
using platform::com::Variant;
using platform::com::VarType;
using namespace datamodel;

// ---- AddParameter -------------------------------------------------------------------------------------

struct AddCase {
    const char* label;
    int32_t type;
    int32_t length;
    Variant initial;
    int32_t expectedLength;
    Variant expectedInitial;
    bool rawByteOrder;
};

class AddParameterTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddParameterTest, GivesStandardSettingsLengthAndByteArrays) {
    const AddCase& c = GetParam();
    platform::runtime::DTMContext context;
    auto element = AddParameter(context.Parameters(), "X", c.initial, c.type, c.length);
    EXPECT_EQ(element->ValueTypeLength, c.expectedLength);
    EXPECT_EQ(element->InitialValue, c.expectedInitial);
    EXPECT_EQ(element->RawByteOrder, c.rawByteOrder);
    EXPECT_EQ(element->ElementMode, 144);
    EXPECT_EQ(element->RequiredUserLevel, 1);
    EXPECT_EQ(element->ControlType(), 1);
    EXPECT_EQ(element->ValueFormat, "");
    EXPECT_EQ(context.Parameters().GetElement("X"), element);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddParameterTest,
    ::testing::Values(AddCase{"bytes_from_zero", vtByteArray, 6, Variant::Integer(0), 6,
                              Variant::ByteArray({0, 0, 0, 0, 0, 0}), true},
                      AddCase{"bytes_from_value", vtByteArray, 2, Variant::Integer(255), 2,
                              Variant::ByteArray({255, 255}), true},
                      AddCase{"array_passes", vtByteArray, 4, Variant::ByteArray({1, 2}), 4,
                              Variant::ByteArray({1, 2}), true},
                      AddCase{"empty_passes", vtByteArray, 4, Variant(), 4, Variant(), true},
                      AddCase{"default_length_zero_keeps_value", vtByteArray, -1, Variant::Integer(7), 0,
                              Variant::Integer(7), true},
                      AddCase{"string_keeps_minus_one", vtString, -1, Variant::String("a"), -1,
                              Variant::String("a"), false},
                      AddCase{"float_default_4", vtFloat, -1, Variant(), 4, Variant(), false},
                      AddCase{"record_default_0", vtRecord, -1, Variant(), 0, Variant(), false},
                      AddCase{"u8_default_1", vtUnsigned8, -1, Variant(), 1, Variant(), false},
                      AddCase{"boolean_default_1", vtBoolean, -1, Variant(), 1, Variant(), false},
                      AddCase{"u16_default_2", vtUnsigned16, -1, Variant(), 2, Variant(), false},
                      AddCase{"i24_default_3", vtInteger24, -1, Variant(), 3, Variant(), false},
                      AddCase{"u32_default_4", vtUnsigned32, -1, Variant(), 4, Variant(), false},
                      AddCase{"double_default_8", vtDouble, -1, Variant(), 8, Variant(), false},
                      AddCase{"time_of_day_default_8", vtTimeOfDay, -1, Variant(), 8, Variant(), false},
                      AddCase{"time_difference_default_17", vtTimeDifference, -1, Variant(), 17, Variant(),
                              false},
                      AddCase{"decimal_default_0", vtDecimal, -1, Variant(), 0, Variant(), false},
                      AddCase{"explicit_length_kept", vtString, 32, Variant(), 32, Variant(), false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(AddParameter, ByteOutsideByteRangeFailsAndDuplicateNameIsRefused) {
    platform::runtime::DTMContext context;
    EXPECT_THROW(AddParameter(context.Parameters(), "B", Variant::Integer(256), vtByteArray, 2), ComError);
    EXPECT_EQ(context.Parameters().Count(), 0);
    AddParameter(context.Parameters(), "D", Variant(), vtUnsigned8, -1);
    try {
        AddParameter(context.Parameters(), "D", Variant(), vtUnsigned8, -1);
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), 457);
    }
}

// ---- ProcessBlockElements -----------------------------------------------------------------------------

struct AddressCase {
    ProfibusBlockFlags type;
    int16_t number;
    int16_t relIndex;
    int16_t slot;
    int16_t index;
};

class AddressingTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressingTest, SlotAndIndexFollowTheBlock) {
    const AddressCase& c = GetParam();
    clsDataElement element;
    element.BlockType = c.type;
    element.BlockNumber = c.number;
    element.RelIndex = c.relIndex;
    ProcessBlockElements(element);
    EXPECT_EQ(element.Slot, c.slot);
    EXPECT_EQ(element.index, c.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, AddressingTest,
                         ::testing::Values(AddressCase{pbfNoneBlock, 1, 5, -1, -1},
                                           AddressCase{static_cast<ProfibusBlockFlags>(7), 1, 5, -1, -1},
                                           AddressCase{pbfDeviceDirectory, 0, 1, 1, 1},
                                           AddressCase{pbfPhysicalBlock, 0, 0, 0, 16},
                                           AddressCase{pbfTransducerBlock, 1, 9, 4, 25},
                                           AddressCase{pbfTransducerBlock, 2, 9, 4, 25},
                                           AddressCase{pbfFunctionAIBlock, 1, 10, 1, 26},
                                           AddressCase{pbfFunctionTOTBlock, 3, 13, 3, 29}));

TEST(Addressing, IndexBeyondSixteenBitsOverflows) {
    clsDataElement element;
    element.BlockType = pbfPhysicalBlock;
    element.RelIndex = 32760;
    EXPECT_THROW(ProcessBlockElements(element), ComError);
}

// ---- CreateDataModel ----------------------------------------------------------------------------------

TEST(CreateDataModel, InternalElementsInCreationOrderWithTheirSettings) {
    ModelContext m;
    m.context->Parameters().CreateModel();
    std::vector<std::string> names;
    for (const auto& e : m.context->Parameters()) {
        names.push_back(e->IPrivateDataElement_Name());
    }
    const std::vector<std::string> head(names.begin(), names.begin() + 12);
    EXPECT_EQ(head, (std::vector<std::string>{
                        "~/Tag", "~/Address", "~/NewAddress", "VersionNr", "~/BusMasterConfigurationPart",
                        "~/DataStatus", "DEVICE_DIR/Comp_List_Dir_Entries/Number_FB", "SlaveBusParamSet_FB1",
                        "SlaveBusParamSet_FB2", "SlaveBusParamSet_FB3", "SlaveBusParamSet_WholeString",
                        "PHYS/ST_REV"}));
    // Each function block's kind element comes right before its block.
    auto position = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    EXPECT_EQ(position("~/BLOCK/1") + 1, position("FUNC/1/AI/ST_REV"));
    EXPECT_EQ(position("~/BLOCK/3") + 1, position("FUNC/3/TOT/ST_REV"));

    EXPECT_EQ(m.Element("~/Tag")->InitialValue, Variant::String(std::string(32, ' ')));
    auto address = m.Element("~/Address");
    EXPECT_EQ(address->RequiredUserLevel, 2);
    Variant min, max;
    EXPECT_TRUE(address->GetRange(0, min, max));
    EXPECT_EQ(max, Variant::Integer(126));
    auto status = m.Element("~/DataStatus");
    EXPECT_EQ(status->ElementMode, 0);
    EXPECT_EQ(status->StatusFlags(), 1);
    EXPECT_FALSE(status->Validity());
    EXPECT_EQ(m.Element("~/BLOCK/2")->InitialValue, Variant::String("TOT"));
    EXPECT_EQ(m.Element("~/BLOCK/1")->ElementMode, 0);
    for (const char* internal : {"~/Tag", "VersionNr", "~/DataStatus", "SlaveBusParamSet_FB1"}) {
        EXPECT_EQ(m.Element(internal)->Slot, -1) << internal;
        EXPECT_EQ(m.Element(internal)->index, -1) << internal;
    }
    EXPECT_EQ(FunctionBlockCount, 3);
    EXPECT_TRUE(m.context->Parameters().IsReady());
    EXPECT_EQ(m.context->CommManager().OptionA(), 1);
    EXPECT_EQ(m.context->CommManager().OptionB(), 2);
}

TEST(CreateDataModel, SlaveParameterSetFormsAgree) {
    ModelContext m;
    m.context->Parameters().CreateModel();
    auto bytes = m.Element("~/BusMasterConfigurationPart");
    auto whole = m.Element("SlaveBusParamSet_WholeString");
    EXPECT_EQ(bytes->ValueTypeLength, 44);
    EXPECT_TRUE(bytes->RawByteOrder);
    EXPECT_EQ(bytes->ElementMode, 16);
    EXPECT_EQ(bytes->RequiredUserLevel, 2);
    EXPECT_EQ(ByteArrayToHexStr(bytes->InitialValue), whole->InitialValue.AsString());
    EXPECT_EQ(whole->InitialValue.AsString().substr(44, 4), "B7D2");
    EXPECT_EQ(whole->StatusFlags(), 1);
    EXPECT_EQ(whole->RequiredUserLevel, 3);
    const int16_t expected[] = {4, 5, 5};
    for (int i = 1; i <= 3; ++i) {
        auto module = m.Element("SlaveBusParamSet_FB" + std::to_string(i));
        EXPECT_EQ(module->InitialValue, Variant::Integer(expected[i - 1]));
        EXPECT_EQ(module->TransientValue, module->InitialValue);
        EXPECT_EQ(module->ControlType(), 3);
        EXPECT_EQ(module->ElementMode, 16);
        EXPECT_EQ(module->RequiredUserLevel, 3);
    }
    EXPECT_EQ(m.Element("SlaveBusParamSet_FB4"), nullptr);
}

TEST(CreateDataModel, AddressingPassClearsDynamicAndRaisesFunctionBlockRevisionLevel) {
    ModelContext m;
    m.context->Parameters().CreateModel();
    for (const auto& e : m.context->Parameters()) {
        EXPECT_EQ(e->IPrivateDataElement_StatusFlags() & 0x2, 0) << e->IPrivateDataElement_Name();
    }
    EXPECT_EQ(m.Element("PHYS/TAG_DESC")->StatusFlags(), 1);
    EXPECT_EQ(m.Element("FUNC/1/AI/ST_REV")->RequiredUserLevel, 2);
    EXPECT_EQ(m.Element("FUNC/2/TOT/ST_REV")->RequiredUserLevel, 2);
    EXPECT_EQ(m.Element("FUNC/3/TOT/ST_REV")->RequiredUserLevel, 2);
    EXPECT_EQ(m.Element("PHYS/ST_REV")->RequiredUserLevel, 1);
    EXPECT_EQ(m.Element("FUNC/1/AI/CHANNEL")->Slot, 1);
    EXPECT_EQ(m.Element("FUNC/1/AI/CHANNEL")->index, 30);
    EXPECT_EQ(m.Element("TRANS/1/FlowVarAr/VOLUME_FLOW")->Slot, 4);
    EXPECT_EQ(m.Element("FUNC/3/TOT/PARAM_1")->Slot, 3);
}

TEST(CreateDataModel, RebuildStartsFromEmptyContainerAndTenChannels) {
    ModelContext m;
    m.context->Parameters().CreateModel();
    const int32_t count = m.context->Parameters().Count();
    m.context->Parameters().CreateModel();
    EXPECT_EQ(m.context->Parameters().Count(), count);
    EXPECT_EQ(m.context->Parameters().Channels().Count(), 10);
}

TEST(CreateDataModel, MissingTablesOrNumberFbEndTheBuildWithElementsKept) {
    ModelContext m;
    m.model->BlockTables(nullptr);
    EXPECT_THROW(m.context->Parameters().CreateModel(), ComError);
    EXPECT_NE(m.Element("~/DataStatus"), nullptr);

    class NoDirectory : public datamodel::testing::FixtureBlockTables {
        void CreateDeviceDirParameters(platform::runtime::Parameters&) override {}
    };
    ModelContext n;
    n.model->BlockTables(std::make_shared<NoDirectory>());
    try {
        n.context->Parameters().CreateModel();
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), 91);
    }
    EXPECT_EQ(n.Element("SlaveBusParamSet_FB1"), nullptr);
}

// ---- Trace-file size check ----------------------------------------------------------------------------

struct SizeCase {
    const char* setting; // nullptr: no key
    std::uintmax_t fileSize;
    bool present;
    bool deleted;
};

class TraceSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TraceSizeTest, DeletesOnlyAboveAReadableLimit) {
    const SizeCase& c = GetParam();
    std::string ini = "[TimeCritical]\n";
    if (c.setting) {
        ini += std::string("TraceFileSizeInMB=") + c.setting + "\n";
    }
    ModelContext m(ini);
    const std::string trace = m.install.Path("TraceInfoFile.txt");
    if (c.present) {
        std::ofstream(trace) << std::string(c.fileSize, 'x');
    }
    CheckTraceFileSize(*m.context);
    EXPECT_EQ(std::filesystem::exists(trace), c.present && !c.deleted);
}

INSTANTIATE_TEST_SUITE_P(Cases, TraceSizeTest,
                         ::testing::Values(SizeCase{"0", 10, true, true}, SizeCase{"0", 0, true, false},
                                           SizeCase{"1", 10, true, false}, SizeCase{"-1", 0, true, true},
                                           SizeCase{"5000", 10, true, false}, SizeCase{"0.4", 1, true, true},
                                           SizeCase{"abc", 10, true, false},
                                           SizeCase{nullptr, 10, true, false},
                                           SizeCase{"0", 0, false, false}));

// ---- Channels -----------------------------------------------------------------------------------------

TEST(CreateChannels, TenChannelsInTableOrderWithTheirParameters) {
    ModelContext m;
    m.context->Parameters().CreateModel();
    auto& channels = m.context->Parameters().Channels();
    ASSERT_EQ(channels.Count(), 10);
    struct Row {
        const char* name;
        int16_t slot, index, offset, length;
        int32_t valueChannel, direction;
    };
    const Row rows[] = {{"AI1", 1, 26, 0, 32, 1, 0},        {"AI1_ST", 1, 26, 32, 8, 0, 0},
                        {"TOT2", 2, 26, 40, 32, 1, 0},      {"TOT2_ST", 2, 26, 72, 8, 0, 0},
                        {"TOT3", 3, 26, 80, 32, 1, 0},      {"TOT3_ST", 3, 26, 112, 8, 0, 0},
                        {"TOT2_SETTOT", 2, 29, 0, 8, 0, 1}, {"TOT2_MODETOT", 2, 30, 0, 8, 0, 1},
                        {"TOT3_SETTOT", 3, 29, 0, 8, 0, 1}, {"TOT3_MODETOT", 3, 30, 0, 8, 0, 1}};
    for (int32_t i = 1; i <= 10; ++i) {
        const Row& row = rows[i - 1];
        auto* channel = dynamic_cast<datamodel::testing::FixtureChannel*>(channels.Item(i).get());
        ASSERT_NE(channel, nullptr);
        const auto& p = *channel->ProfibusChannelParameter();
        EXPECT_EQ(p.Name, row.name);
        EXPECT_EQ(p.ChannelId, row.name);
        EXPECT_EQ(p.Tag, row.name);
        EXPECT_EQ(p.Label, row.name);
        EXPECT_EQ(p.ChannelNumber, i);
        EXPECT_EQ(p.Slot, row.slot);
        EXPECT_EQ(p.Index, row.index);
        EXPECT_EQ(p.BitOffset, row.offset);
        EXPECT_EQ(p.BitLength, row.length);
        EXPECT_EQ(p.ValueChannel, row.valueChannel);
        EXPECT_EQ(p.Direction, row.direction);
        EXPECT_FALSE(p.Protected);
        EXPECT_FALSE(p.Extended);
        EXPECT_EQ(p.AuxIndex, 0);
        EXPECT_EQ(p.Vendor, m.model->IPrivateDataModel_DTMVendor());
        EXPECT_EQ(p.Version, m.model->IPrivateDataModel_DTMVersion());
        EXPECT_EQ(p.Date.Type(), VarType::Date);
        EXPECT_EQ(p.ProtocolId, "036D1497-387B-11D4-86E1-00E0987270B9");
        EXPECT_TRUE(channel->IPrivateChannel_Active());
    }
}

TEST(CreateChannels, WithoutChannelFactoryTheModelHasNoChannels) {
    ModelContext m;
    m.model->ChannelFactory(nullptr);
    m.context->Parameters().CreateModel();
    EXPECT_EQ(m.context->Parameters().Channels().Count(), 0);
}

} // namespace
