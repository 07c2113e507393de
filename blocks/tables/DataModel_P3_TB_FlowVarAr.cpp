// Flow transducer block of the variable-area flowmeter: table, unit-change handler and AI scaling follow-up.
#include "blocks/tables/DataModel_P3_TB_FlowVarAr.h"

#include "blocks/tables/BlockTable.h"
#include "blocks/tables/DataModel_P3_FB_AI.h"
#include "datamodel/ChangePropagation.h"
#include "datamodel/IniHelpers.h"
#include "datamodel/clsDataElement.h"
#include "datamodel/clsDataModel.h"
#include "platform/com/ComError.h"
#include "platform/os/VbString.h"
#include "platform/runtime/DTMContext.h"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace blocks::tables {
namespace {

using namespace datamodel;
using platform::com::ComError;
using platform::com::Variant;
using platform::runtime::Parameters;
using IV = InitValue;

constexpr int32_t errObjectNotSet = 91;
constexpr int16_t UnitCubicMetrePerHour = 1349;
constexpr int16_t UnitKilogramPerSecond = 1322;
constexpr int16_t UnitMillimetre = 1013;
constexpr int16_t ChannelVolumeFlow = 273;
constexpr int16_t ChannelMassFlow = 277;
constexpr int32_t LockedDynamic = sfLocked | sfDynamic;

// How the settings file opens LOW_FLOW_CUTOFF for editing.
struct LowFlowCutoffSettings {
    bool writable = false;
    bool rangeValidation = false;
};

// The keys are read once per build: an edited file takes effect with the next build. A missing file or key
// reads as the empty text, which is not "TRUE". The range key counts only for a writable cut-off.
LowFlowCutoffSettings ReadLowFlowCutoffSettings(platform::runtime::DTMContext& context) {
    const std::string iniFile = DTMIniFile(context);
    LowFlowCutoffSettings settings;
    settings.writable =
        platform::os::UCase(ReadIniString(iniFile, "Advanced", "LowFlowCutoffWritable")) == "TRUE";
    if (settings.writable) {
        settings.rangeValidation =
            platform::os::UCase(ReadIniString(iniFile, "Advanced", "LowFlowCutoffRangeValidation")) == "TRUE";
    }
    return settings;
}

// Read-only and locked unless the settings file makes it writable (then unlocked, with the empty range that
// the manufacturer-specific handler widens once the lower range limit is known).
BlockRow LowFlowCutoffRow(const LowFlowCutoffSettings& settings) {
    BlockRow row{.path = "LOW_FLOW_CUTOFF",
                 .type = vtFloat,
                 .initial = IV::Double(0.0),
                 .relIndex = 9,
                 .dataPos = 0,
                 .mode = 145,
                 .flags = sfLocked,
                 .unit = UnitCubicMetrePerHour,
                 .anchor = "CALIBR_FACTOR"};
    if (settings.writable) {
        row.mode = 147;
        row.flags.reset();
        if (settings.rangeValidation) {
            row.range = DoubleRange(0.0, 0.0);
        }
    }
    return row;
}

std::shared_ptr<clsDataElement> Lookup(const Parameters& parameters, const std::string& path) {
    auto element = std::dynamic_pointer_cast<clsDataElement>(parameters.GetElement(path));
    if (!element) {
        throw ComError(errObjectNotSet, "Object variable or With block variable not set", path);
    }
    return element;
}

// Converts each target, in order, into the unit unitElement holds and announces it before the next one is
// looked up: the announcement re-enters the change handling and may touch what follows.
void ConvertAndAnnounce(Parameters& parameters, const std::string& prefix,
                        std::initializer_list<std::string_view> targets, const clsDataElement& unitElement) {
    auto& model = DataModelOf(parameters);
    for (auto target : targets) {
        auto dependant = Lookup(parameters, prefix + std::string(target));
        ConvertElementToUnit(model, *dependant, unitElement);
        parameters.NotifyDataChanged(dependant, "");
    }
}

} // namespace

std::string GetTBBlockPathPrefix(int16_t blockNumber) {
    return "TRANS/" + std::to_string(blockNumber) + "/FlowVarAr/";
}

void CreateTBFlowVarArParameters(int16_t blockNumber, platform::runtime::DTMContext& context) {
    auto& parameters = context.Parameters();
    const std::string prefix = GetTBBlockPathPrefix(blockNumber);
    const std::string entry = "TB_" + std::to_string(blockNumber);
    AddCompDirEntry(parameters, entry, 1, 16);
    SetCompDirEntryValues(parameters, entry, 4, 16, 82);

    const LowFlowCutoffSettings settings = ReadLowFlowCutoffSettings(context);
    const BlockRow rows[] = {
        {.path = "BlockIndex",
         .type = vtUnsigned8,
         .initial = IV::Integer(blockNumber),
         .mode = 144,
         .flags = sfLocked,
         .addressing = RowAddressing::NumberOnly},
        {.path = "BLK_OBJ/", .type = vtRecord, .relIndex = 0, .mode = emUpload},
        {.path = "BLK_OBJ/Reserved", .type = vtUnsigned8, .relIndex = 0, .dataPos = 0, .flags = sfLocked},
        {.path = "BLK_OBJ/Block_Object",
         .type = vtUnsigned8,
         .initial = IV::Integer(3),
         .relIndex = 0,
         .dataPos = 1,
         .flags = sfLocked,
         .controlType = ctValueList},
        {.path = "BLK_OBJ/Parent_Class",
         .type = vtUnsigned8,
         .initial = IV::Integer(3),
         .relIndex = 0,
         .dataPos = 2,
         .flags = sfLocked,
         .controlType = ctValueList},
        {.path = "BLK_OBJ/Class",
         .type = vtUnsigned8,
         .initial = IV::Integer(6),
         .relIndex = 0,
         .dataPos = 3,
         .flags = sfLocked,
         .controlType = ctValueList},
        {.path = "BLK_OBJ/DD_Reference", .type = vtInteger32, .relIndex = 0, .dataPos = 4, .flags = sfLocked},
        {.path = "BLK_OBJ/DD_Revision", .type = vtUnsigned16, .relIndex = 0, .dataPos = 8, .flags = sfLocked},
        {.path = "BLK_OBJ/Profile",
         .type = vtUnsigned16,
         .initial = IV::Integer(0x4002),
         .relIndex = 0,
         .dataPos = 10,
         .flags = sfLocked,
         .controlType = ctValueList},
        {.path = "BLK_OBJ/Profile_Revision",
         .type = vtUnsigned16,
         .initial = IV::Integer(0x0300),
         .relIndex = 0,
         .dataPos = 12,
         .flags = sfLocked,
         .controlType = ctValueList},
        {.path = "BLK_OBJ/Execution_Time",
         .type = vtUnsigned8,
         .relIndex = 0,
         .dataPos = 14,
         .flags = sfLocked},
        {.path = "BLK_OBJ/Number_of_Parameters",
         .type = vtUnsigned16,
         .initial = IV::Integer(82),
         .relIndex = 0,
         .dataPos = 15,
         .flags = sfLocked},
        {.path = "BLK_OBJ/Address_of_View_1",
         .type = vtUnsigned16,
         .initial = IV::Integer(1264),
         .relIndex = 0,
         .dataPos = 17,
         .flags = sfLocked},
        {.path = "BLK_OBJ/Number_of_Views",
         .type = vtUnsigned8,
         .initial = IV::Integer(1),
         .relIndex = 0,
         .dataPos = 19,
         .flags = sfLocked},
        {.path = "ST_REV",
         .type = vtUnsigned16,
         .initial = IV::Integer(0),
         .relIndex = 1,
         .dataPos = 0,
         .mode = 145,
         .flags = sfLocked},
        {.path = "TAG_DESC",
         .type = vtString,
         .length = 32,
         .initial = IV::Blanks(32),
         .relIndex = 2,
         .dataPos = 0,
         .mode = 147},
        {.path = "STRATEGY",
         .type = vtUnsigned16,
         .initial = IV::Integer(0),
         .relIndex = 3,
         .dataPos = 0,
         .mode = 147},
        {.path = "ALERT_KEY",
         .type = vtUnsigned8,
         .initial = IV::Integer(0),
         .relIndex = 4,
         .dataPos = 0,
         .mode = 147},
        {.path = "TARGET_MODE",
         .type = vtUnsigned8,
         .initial = IV::Integer(8),
         .relIndex = 5,
         .dataPos = 0,
         .mode = 147,
         .controlType = ctValueList},
        {.path = "MODE_BLK/", .type = vtRecord, .relIndex = 6, .mode = emUpload},
        {.path = "MODE_BLK/Actual",
         .type = vtUnsigned8,
         .initial = IV::Integer(8),
         .relIndex = 6,
         .dataPos = 0,
         .flags = LockedDynamic,
         .controlType = ctValueList},
        {.path = "MODE_BLK/Permitted",
         .type = vtUnsigned8,
         .initial = IV::Integer(8),
         .relIndex = 6,
         .dataPos = 1,
         .flags = LockedDynamic,
         .controlType = ctBitList},
        {.path = "MODE_BLK/Normal",
         .type = vtUnsigned8,
         .initial = IV::Integer(8),
         .relIndex = 6,
         .dataPos = 2,
         .flags = LockedDynamic,
         .controlType = ctValueList},
        {.path = "ALARM_SUM/", .type = vtRecord, .relIndex = 7, .mode = emUpload},
        {.path = "ALARM_SUM/Current",
         .type = vtUnsigned16,
         .initial = IV::Integer(0),
         .relIndex = 7,
         .dataPos = 0,
         .flags = LockedDynamic,
         .controlType = ctBitList},
        {.path = "ALARM_SUM/Unacknowledged",
         .type = vtUnsigned16,
         .initial = IV::Integer(0),
         .relIndex = 7,
         .dataPos = 2,
         .flags = LockedDynamic,
         .controlType = ctBitList},
        {.path = "ALARM_SUM/Unreported",
         .type = vtUnsigned16,
         .initial = IV::Integer(0),
         .relIndex = 7,
         .dataPos = 4,
         .flags = LockedDynamic,
         .controlType = ctBitList},
        {.path = "ALARM_SUM/Disabled",
         .type = vtUnsigned16,
         .initial = IV::Integer(0),
         .relIndex = 7,
         .dataPos = 6,
         .flags = LockedDynamic,
         .controlType = ctBitList},
        {.path = "CALIBR_FACTOR",
         .type = vtFloat,
         .initial = IV::Double(1.0),
         .relIndex = 8,
         .dataPos = 0,
         .mode = 145,
         .flags = sfLocked},
        LowFlowCutoffRow(settings),
        {.path = "ZERO_POINT",
         .type = vtFloat,
         .initial = IV::Double(0.0),
         .relIndex = 12,
         .dataPos = 0,
         .mode = 145,
         .flags = sfLocked,
         .unit = UnitCubicMetrePerHour},
        {.path = "ZERO_POINT_ADJUST",
         .type = vtUnsigned8,
         .initial = IV::Integer(0),
         .relIndex = 13,
         .dataPos = 0,
         .mode = 147,
         .controlType = ctValueList},
        {.path = "ZERO_POINT_UNIT",
         .type = vtUnsigned16,
         .initial = IV::Integer(UnitCubicMetrePerHour),
         .relIndex = 14,
         .dataPos = 0,
         .mode = 147,
         .controlType = ctValueList,
         .anchor = "LOW_FLOW_CUTOFF"},
        {.path = "NOMINAL_SIZE",
         .type = vtFloat,
         .initial = IV::Double(0.0),
         .relIndex = 15,
         .dataPos = 0,
         .mode = 145,
         .flags = sfLocked,
         .unit = UnitMillimetre,
         .level = 2,
         .controlType = ctValueList},
        {.path = "NOMINAL_SIZE_UNITS",
         .type = vtUnsigned16,
         .initial = IV::Integer(UnitMillimetre),
         .relIndex = 16,
         .dataPos = 0,
         .mode = 145,
         .flags = sfLocked,
         .controlType = ctValueList,
         .anchor = "LOW_FLOW_CUTOFF"},
        {.path = "VOLUME_FLOW/", .type = vtRecord, .relIndex = 17, .mode = emUpload},
        {.path = "VOLUME_FLOW/Value",
         .type = vtFloat,
         .initial = IV::Double(0.0),
         .relIndex = 17,
         .dataPos = 0,
         .flags = LockedDynamic,
         .unit = UnitCubicMetrePerHour},
        {.path = "VOLUME_FLOW/Status",
         .type = vtUnsigned8,
         .initial = IV::Integer(3),
         .relIndex = 17,
         .dataPos = 4,
         .flags = LockedDynamic,
         .controlType = ctValueList},
        {.path = "VOLUME_FLOW_UNITS",
         .type = vtUnsigned16,
         .initial = IV::Integer(UnitCubicMetrePerHour),
         .relIndex = 18,
         .dataPos = 0,
         .mode = 147,
         .level = 2,
         .controlType = ctValueList,
         .anchor = "LOW_FLOW_CUTOFF"},
        {.path = "VOLUME_FLOW_LO_LIMIT",
         .type = vtFloat,
         .initial = IV::Double(0.0),
         .relIndex = 19,
         .dataPos = 0,
         .mode = 145,
         .flags = sfLocked,
         .unit = UnitCubicMetrePerHour},
        {.path = "VOLUME_FLOW_HI_LIMIT",
         .type = vtFloat,
         .initial = IV::Double(0.8),
         .relIndex = 20,
         .dataPos = 0,
         .mode = 145,
         .flags = sfLocked,
         .unit = UnitCubicMetrePerHour},
        {.path = "MASS_FLOW/", .type = vtRecord, .relIndex = 21, .mode = emUpload},
        {.path = "MASS_FLOW/Value",
         .type = vtFloat,
         .initial = IV::Double(0.0),
         .relIndex = 21,
         .dataPos = 0,
         .flags = LockedDynamic,
         .unit = UnitKilogramPerSecond},
        {.path = "MASS_FLOW/Status",
         .type = vtUnsigned8,
         .initial = IV::Integer(3),
         .relIndex = 21,
         .dataPos = 4,
         .flags = LockedDynamic,
         .controlType = ctValueList},
        {.path = "MASS_FLOW_UNITS",
         .type = vtUnsigned16,
         .initial = IV::Integer(UnitKilogramPerSecond),
         .relIndex = 22,
         .dataPos = 0,
         .mode = 147,
         .level = 2,
         .controlType = ctValueList,
         .anchor = "LOW_FLOW_CUTOFF"},
        {.path = "MASS_FLOW_LO_LIMIT",
         .type = vtFloat,
         .initial = IV::Double(0.0),
         .relIndex = 23,
         .dataPos = 0,
         .mode = 145,
         .flags = sfLocked,
         .unit = UnitKilogramPerSecond},
        {.path = "MASS_FLOW_HI_LIMIT",
         .type = vtFloat,
         .initial = IV::Double(0.8),
         .relIndex = 24,
         .dataPos = 0,
         .mode = 145,
         .flags = sfLocked,
         .unit = UnitKilogramPerSecond},
    };
    static_assert(std::extent_v<decltype(rows)> == 47);
    ApplyBlockRows(parameters,
                   {.prefix = prefix, .blockType = pbfTransducerBlock, .blockNumber = blockNumber}, rows);
}

void TBFlowVarArParameterChanged(int16_t blockNumber, const std::shared_ptr<clsDataElement>& element,
                                 platform::runtime::DTMContext& context) {
    const std::string prefix = GetTBBlockPathPrefix(blockNumber);
    auto& parameters = context.Parameters();
    const std::string& name = element->Name;
    if (name == prefix + "MASS_FLOW_UNITS") {
        ConvertAndAnnounce(parameters, prefix,
                           {"MASS_FLOW/Value", "MASS_FLOW_LO_LIMIT", "MASS_FLOW_HI_LIMIT"}, *element);
        ConvertAIScalingForChannel(element, Variant::Integer(ChannelMassFlow), context);
    } else if (name == prefix + "VOLUME_FLOW_UNITS") {
        ConvertAndAnnounce(
            parameters, prefix,
            {"LOW_FLOW_CUTOFF", "VOLUME_FLOW/Value", "VOLUME_FLOW_LO_LIMIT", "VOLUME_FLOW_HI_LIMIT"},
            *element);
        ConvertAIScalingForChannel(element, Variant::Integer(ChannelVolumeFlow), context);
    } else if (name == prefix + "ZERO_POINT_UNIT") {
        ConvertAndAnnounce(parameters, prefix, {"ZERO_POINT"}, *element);
    }
}

void ConvertAIScalingForChannel(const std::shared_ptr<clsDataElement>& unitElement, const Variant& channel,
                                platform::runtime::DTMContext& context) {
    auto& parameters = context.Parameters();
    // The directory's declared count, not a value read from the device, bounds the walk.
    const int16_t blockCount =
        platform::com::CInt(Lookup(parameters, "DEVICE_DIR/Comp_List_Dir_Entries/Number_FB")->InitialValue);
    for (int16_t i = 1; i <= blockCount; ++i) {
        const std::string prefix = GetAIBlockPathPrefix(i);
        // Totalizer slots have no CHANNEL under the AI prefix; such a block is simply not an AI block.
        std::shared_ptr<clsDataElement> channelElement;
        try {
            channelElement =
                std::dynamic_pointer_cast<clsDataElement>(parameters.GetElement(prefix + "CHANNEL"));
        } catch (const ComError&) {
            continue;
        }
        if (!channelElement) {
            continue;
        }
        if (platform::com::VbEqual(channelElement->TransientValue, channel).value_or(false)) {
            ConvertAndAnnounce(parameters, prefix, {"PV_SCALE/Lo_Val", "PV_SCALE/Up_Val", "SIMULATE/Value"},
                               *unitElement);
        }
    }
}

} // namespace blocks::tables
