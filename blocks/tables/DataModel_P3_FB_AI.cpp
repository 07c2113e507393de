// Analog-input function block: table, mode/decimal-point/fail-safe handler and output-unit handler.
#include "blocks/tables/DataModel_P3_FB_AI.h"

#include "blocks/tables/BlockTable.h"
#include "blocks/units/clsPROFIBUSProfil3Units.h"
#include "datamodel/ChangePropagation.h"
#include "datamodel/clsDataElement.h"
#include "datamodel/clsDataModel.h"
#include "platform/com/ComError.h"
#include "platform/runtime/DTMContext.h"

#include <array>
#include <string>
#include <string_view>

namespace blocks::tables {
namespace {

using namespace datamodel;
using platform::com::ComError;
using platform::com::Variant;
using platform::runtime::Parameters;
using IV = InitValue;

constexpr int32_t errObjectNotSet = 91;
constexpr int16_t UnitCubicMetrePerHour = 1349;
constexpr int16_t UnitSecond = 900;
constexpr int16_t UnitUserDefined = 1995; // carries the text of OUT_UNIT_TEXT
constexpr int16_t ChannelVolumeFlow = 273;
constexpr int16_t ModeManual = 16;
constexpr int32_t LockedDynamic = sfLocked | sfDynamic;
// Only the runtime reads the bit 0x200000; the simulation members carry it on top of the add-parameter mode.
constexpr int32_t SimulateMemberMode = emDefault | 0x200000;
// Mask pairs that split one status byte into its quality (bits 2..7) and limit (bits 0..1) parts.
constexpr uint8_t MaskQuality = 252;
constexpr uint8_t MaskLimit = 3;

// The values measured in OUT_SCALE/Unit, in the order they follow a unit change.
constexpr std::array<std::string_view, 13> OutScaleUnitTargets{
    "OUT/Value",    "OUT_SCALE/Up_Val", "OUT_SCALE/Lo_Val", "FSAFE_VALUE", "ALARM_HYS",
    "HI_HI_LIM",    "HI_LIM",           "LO_LIM",           "LO_LO_LIM",   "HI_HI_ALM/Value",
    "HI_ALM/Value", "LO_ALM/Value",     "LO_LO_ALM/Value"};

// The values whose display format follows OUT_SCALE/DecPoint; announcing them lets the format follow.
constexpr std::array<std::string_view, 8> DecPointTargets{"OUT/Value",        "ALARM_HYS",       "HI_HI_LIM",
                                                          "HI_LIM",           "LO_LIM",          "LO_LO_LIM",
                                                          "OUT_SCALE/Up_Val", "OUT_SCALE/Lo_Val"};

// The members of one alarm record (Unacknowledged, AlarmState, an 8-byte time stamp, Subcode, Value).
struct AlarmRows {
    std::array<BlockRow, 6> rows;
};
constexpr AlarmRows AlarmRecord(std::string_view node, std::string_view unack, std::string_view state,
                                std::string_view stamp, std::string_view subcode, std::string_view value,
                                int16_t relIndex) {
    return {{{
        {.path = node, .type = vtRecord, .relIndex = relIndex, .mode = emUpload},
        {.path = unack,
         .type = vtUnsigned8,
         .initial = IV::Integer(0),
         .relIndex = relIndex,
         .dataPos = 0,
         .flags = LockedDynamic},
        {.path = state,
         .type = vtUnsigned8,
         .initial = IV::Integer(0),
         .relIndex = relIndex,
         .dataPos = 1,
         .flags = LockedDynamic,
         .controlType = ctValueList},
        {.path = stamp, .type = vtTimeOfDay, .relIndex = relIndex, .dataPos = 2, .flags = LockedDynamic},
        {.path = subcode, .type = vtUnsigned16, .relIndex = relIndex, .dataPos = 10, .flags = LockedDynamic},
        {.path = value,
         .type = vtFloat,
         .relIndex = relIndex,
         .dataPos = 12,
         .flags = LockedDynamic,
         .unit = UnitCubicMetrePerHour},
    }}};
}

// Every row of the block after BlockIndex (whose initial value is the block number) up to the alarm records.
constexpr BlockRow AIHeadRows[] = {
    {.path = "BLK_OBJ/", .type = vtRecord, .relIndex = 0, .mode = emUpload},
    {.path = "BLK_OBJ/Reserved", .type = vtUnsigned8, .relIndex = 0, .dataPos = 0, .flags = sfLocked},
    {.path = "BLK_OBJ/Block_Object",
     .type = vtUnsigned8,
     .initial = IV::Integer(2),
     .relIndex = 0,
     .dataPos = 1,
     .flags = sfLocked,
     .controlType = ctValueList},
    {.path = "BLK_OBJ/Parent_Class",
     .type = vtUnsigned8,
     .initial = IV::Integer(1),
     .relIndex = 0,
     .dataPos = 2,
     .flags = sfLocked,
     .controlType = ctValueList},
    {.path = "BLK_OBJ/Class",
     .type = vtUnsigned8,
     .initial = IV::Integer(1),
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
    {.path = "BLK_OBJ/Execution_Time", .type = vtUnsigned8, .relIndex = 0, .dataPos = 14, .flags = sfLocked},
    {.path = "BLK_OBJ/Number_of_Parameters",
     .type = vtUnsigned16,
     .initial = IV::Integer(46),
     .relIndex = 0,
     .dataPos = 15,
     .flags = sfLocked},
    {.path = "BLK_OBJ/Address_of_View_1",
     .type = vtUnsigned16,
     .initial = IV::Integer(496),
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
     .initial = IV::Integer(152),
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
    // Two-byte bit fields held as byte arrays; the add-parameter operation makes the zero bytes.
    {.path = "ALARM_SUM/Current",
     .type = vtByteArray,
     .length = 2,
     .initial = IV::Integer(0),
     .relIndex = 7,
     .dataPos = 0,
     .flags = LockedDynamic,
     .controlType = ctBitList},
    {.path = "ALARM_SUM/Unacknowledged",
     .type = vtByteArray,
     .length = 2,
     .initial = IV::Integer(0),
     .relIndex = 7,
     .dataPos = 2,
     .flags = LockedDynamic,
     .controlType = ctBitList},
    {.path = "ALARM_SUM/Unreported",
     .type = vtByteArray,
     .length = 2,
     .initial = IV::Integer(0),
     .relIndex = 7,
     .dataPos = 4,
     .flags = LockedDynamic,
     .controlType = ctBitList},
    {.path = "ALARM_SUM/Disabled",
     .type = vtByteArray,
     .length = 2,
     .initial = IV::Integer(0),
     .relIndex = 7,
     .dataPos = 6,
     .flags = LockedDynamic,
     .controlType = ctBitList},
    {.path = "BATCH/", .type = vtRecord, .relIndex = 8, .mode = emUpload | emDownload},
    {.path = "BATCH/BATCH_ID", .type = vtUnsigned32, .initial = IV::Long(0), .relIndex = 8, .dataPos = 0},
    {.path = "BATCH/RUP", .type = vtUnsigned16, .initial = IV::Integer(0), .relIndex = 8, .dataPos = 4},
    {.path = "BATCH/OPERATION", .type = vtUnsigned16, .initial = IV::Integer(0), .relIndex = 8, .dataPos = 6},
    {.path = "BATCH/PHASE", .type = vtUnsigned16, .initial = IV::Integer(0), .relIndex = 8, .dataPos = 8},
    {.path = "OUT/", .type = vtRecord, .relIndex = 10, .mode = emUpload},
    {.path = "OUT/Value",
     .type = vtFloat,
     .initial = IV::Integer(0),
     .relIndex = 10,
     .dataPos = 0,
     .flags = LockedDynamic,
     .unit = UnitCubicMetrePerHour},
    {.path = "OUT/StatusQuality",
     .type = vtUnsigned8,
     .initial = IV::Integer(0),
     .relIndex = 10,
     .dataPos = 4,
     .flags = LockedDynamic,
     .accessMask = MaskQuality,
     .controlType = ctValueList},
    {.path = "OUT/StatusLimit",
     .type = vtUnsigned8,
     .initial = IV::Integer(3),
     .relIndex = 10,
     .dataPos = 4,
     .flags = LockedDynamic,
     .accessMask = MaskLimit,
     .controlType = ctValueList},
    {.path = "PV_SCALE/", .type = vtRecord, .relIndex = 11, .mode = emUpload | emDownload},
    {.path = "PV_SCALE/Up_Val",
     .type = vtFloat,
     .initial = IV::Integer(100),
     .relIndex = 11,
     .dataPos = 0,
     .unit = UnitCubicMetrePerHour,
     .valueFormat = "0.000000"},
    {.path = "PV_SCALE/Lo_Val",
     .type = vtFloat,
     .initial = IV::Integer(0),
     .relIndex = 11,
     .dataPos = 4,
     .unit = UnitCubicMetrePerHour,
     .valueFormat = "0.000000"},
    {.path = "OUT_SCALE/", .type = vtRecord, .relIndex = 12, .mode = emUpload | emDownload},
    {.path = "OUT_SCALE/Up_Val",
     .type = vtFloat,
     .initial = IV::Integer(100),
     .relIndex = 12,
     .dataPos = 0,
     .unit = UnitCubicMetrePerHour},
    {.path = "OUT_SCALE/Lo_Val",
     .type = vtFloat,
     .initial = IV::Integer(0),
     .relIndex = 12,
     .dataPos = 4,
     .unit = UnitCubicMetrePerHour},
    {.path = "OUT_SCALE/Unit",
     .type = vtUnsigned16,
     .initial = IV::Integer(UnitCubicMetrePerHour),
     .relIndex = 12,
     .dataPos = 8,
     .controlType = ctValueList,
     .anchor = "OUT/"},
    {.path = "OUT_SCALE/DecPoint",
     .type = vtUnsigned8,
     .initial = IV::Integer(5),
     .relIndex = 12,
     .dataPos = 10,
     .controlType = ctValueList},
    {.path = "LIN_TYPE",
     .type = vtUnsigned8,
     .initial = IV::Integer(0),
     .relIndex = 13,
     .dataPos = 0,
     .mode = 145,
     .flags = sfLocked,
     .controlType = ctValueList,
     .anchor = "OUT_SCALE/"},
    {.path = "CHANNEL",
     .type = vtUnsigned16,
     .initial = IV::Integer(ChannelVolumeFlow),
     .relIndex = 14,
     .dataPos = 0,
     .mode = 147,
     .controlType = ctValueList},
    {.path = "PV_FTIME",
     .type = vtFloat,
     .initial = IV::Integer(0),
     .relIndex = 16,
     .dataPos = 0,
     .mode = 147,
     .unit = UnitSecond,
     .valueFormat = "0.00",
     .range = DoubleRange(0, 10)},
    // FSAFE_VALUE counts only while FSAFE_TYPE is 0, and FSAFE_TYPE starts at 1.
    {.path = "FSAFE_TYPE",
     .type = vtUnsigned8,
     .initial = IV::Integer(1),
     .relIndex = 17,
     .dataPos = 0,
     .mode = 147,
     .controlType = ctValueList},
    {.path = "FSAFE_VALUE",
     .type = vtFloat,
     .initial = IV::Integer(0),
     .relIndex = 18,
     .dataPos = 0,
     .mode = 147,
     .unit = UnitCubicMetrePerHour,
     .validity = false,
     .range = DoubleRange(0, 8.507075866E+37)},
    {.path = "ALARM_HYS",
     .type = vtFloat,
     .initial = IV::Integer(1),
     .relIndex = 19,
     .dataPos = 0,
     .mode = 147,
     .unit = UnitCubicMetrePerHour,
     .range = DoubleRange(0, 3.40282346E+38),
     .anchor = "CHANNEL"},
    {.path = "HI_HI_LIM",
     .type = vtFloat,
     .initial = IV::Integer(200),
     .relIndex = 21,
     .dataPos = 0,
     .mode = 147,
     .unit = UnitCubicMetrePerHour,
     .anchor = "CHANNEL"},
    {.path = "HI_LIM",
     .type = vtFloat,
     .initial = IV::Integer(200),
     .relIndex = 23,
     .dataPos = 0,
     .mode = 147,
     .unit = UnitCubicMetrePerHour,
     .anchor = "CHANNEL"},
    {.path = "LO_LIM",
     .type = vtFloat,
     .initial = IV::Integer(0),
     .relIndex = 25,
     .dataPos = 0,
     .mode = 147,
     .unit = UnitCubicMetrePerHour,
     .anchor = "CHANNEL"},
    {.path = "LO_LO_LIM",
     .type = vtFloat,
     .initial = IV::Integer(0),
     .relIndex = 27,
     .dataPos = 0,
     .mode = 147,
     .unit = UnitCubicMetrePerHour,
     .anchor = "CHANNEL"},
};
static_assert(std::size(AIHeadRows) == 54);

constexpr std::array<AlarmRows, 4> AIAlarmRows{
    AlarmRecord("HI_HI_ALM/", "HI_HI_ALM/Unacknowledged", "HI_HI_ALM/AlarmState", "HI_HI_ALM/TimeStamp",
                "HI_HI_ALM/Subcode", "HI_HI_ALM/Value", 30),
    AlarmRecord("HI_ALM/", "HI_ALM/Unacknowledged", "HI_ALM/AlarmState", "HI_ALM/TimeStamp", "HI_ALM/Subcode",
                "HI_ALM/Value", 31),
    AlarmRecord("LO_ALM/", "LO_ALM/Unacknowledged", "LO_ALM/AlarmState", "LO_ALM/TimeStamp", "LO_ALM/Subcode",
                "LO_ALM/Value", 32),
    AlarmRecord("LO_LO_ALM/", "LO_LO_ALM/Unacknowledged", "LO_LO_ALM/AlarmState", "LO_LO_ALM/TimeStamp",
                "LO_LO_ALM/Subcode", "LO_LO_ALM/Value", 33),
};

constexpr BlockRow AITailRows[] = {
    {.path = "SIMULATE/", .type = vtRecord, .relIndex = 34, .mode = emUpload | emDownload},
    {.path = "SIMULATE/StatusQuality",
     .type = vtUnsigned8,
     .initial = IV::Integer(0),
     .relIndex = 34,
     .dataPos = 0,
     .mode = SimulateMemberMode,
     .accessMask = MaskQuality,
     .controlType = ctValueList},
    {.path = "SIMULATE/StatusLimit",
     .type = vtUnsigned8,
     .initial = IV::Integer(0),
     .relIndex = 34,
     .dataPos = 0,
     .mode = SimulateMemberMode,
     .accessMask = MaskLimit,
     .controlType = ctValueList},
    {.path = "SIMULATE/Value",
     .type = vtFloat,
     .initial = IV::Integer(0),
     .relIndex = 34,
     .dataPos = 1,
     .mode = SimulateMemberMode,
     .unit = UnitCubicMetrePerHour,
     .range = DoubleRange(0, 8.507)},
    {.path = "SIMULATE/Enabled",
     .type = vtUnsigned8,
     .initial = IV::Integer(0),
     .relIndex = 34,
     .dataPos = 5,
     .mode = SimulateMemberMode,
     .controlType = ctValueList},
    {.path = "OUT_UNIT_TEXT",
     .type = vtString,
     .length = 16,
     .initial = IV::Blanks(16),
     .relIndex = 35,
     .dataPos = 0,
     .mode = 147},
};
static_assert(std::size(AITailRows) == 6);
// BlockIndex, the rows above and four alarm records of six: the block's 85 elements.
static_assert(1 + std::size(AIHeadRows) + 4 * 6 + std::size(AITailRows) == 85);

std::shared_ptr<clsDataElement> Lookup(const Parameters& parameters, const std::string& path) {
    auto element = std::dynamic_pointer_cast<clsDataElement>(parameters.GetElement(path));
    if (!element) {
        throw ComError(errObjectNotSet, "Object variable or With block variable not set", path);
    }
    return element;
}

bool EqualsNumber(const Variant& value, int16_t number) {
    // Empty compares as 0 and Null as no match, as in a VB "If value = number".
    return platform::com::VbEqual(value, Variant::Integer(number)).value_or(false);
}

// In manual mode the output is written by the user: its members open for input and the record is no longer
// read cyclically. In every other mode the members are locked and the record is dynamic again.
void FollowActualMode(Parameters& parameters, const std::string& prefix, bool manual) {
    auto out = Lookup(parameters, prefix + "OUT/");
    const int32_t outFlags = out->StatusFlags();
    out->StatusFlags(manual ? (outFlags & ~sfDynamic) : (outFlags | sfDynamic));
    for (std::string_view member : {"OUT/Value", "OUT/StatusQuality", "OUT/StatusLimit"}) {
        auto element = Lookup(parameters, prefix + std::string(member));
        const int32_t flags = element->StatusFlags();
        element->StatusFlags(manual ? (flags & ~sfLocked) : (flags | sfLocked));
        parameters.NotifyDataChanged(element, "");
    }
}

} // namespace

std::string GetAIBlockPathPrefix(int16_t blockNumber) {
    return "FUNC/" + std::to_string(blockNumber) + "/AI/";
}

void CreateAIParameters(int16_t blockNumber, platform::runtime::DTMContext& context) {
    auto& parameters = context.Parameters();
    const std::string prefix = GetAIBlockPathPrefix(blockNumber);
    const std::string entry = "FB_" + std::to_string(blockNumber);
    AddCompDirEntry(parameters, entry, 1, 20);
    // The AI block's entry names slot 1 whatever the block number: the device has one AI block there.
    SetCompDirEntryValues(parameters, entry, 1, 16, 46);

    const BlockScope scope{.prefix = prefix, .blockType = pbfFunctionAIBlock, .blockNumber = blockNumber};
    ApplyBlockRow(parameters, scope,
                  {.path = "BlockIndex",
                   .type = vtUnsigned8,
                   .initial = IV::Integer(blockNumber),
                   .mode = 144,
                   .flags = sfLocked,
                   .addressing = RowAddressing::NumberOnly});
    ApplyBlockRows(parameters, scope, AIHeadRows);
    for (const auto& alarm : AIAlarmRows) {
        ApplyBlockRows(parameters, scope, alarm.rows);
    }
    ApplyBlockRows(parameters, scope, AITailRows);
}

void AIParameterChanged(int16_t blockNumber, const std::shared_ptr<clsDataElement>& element,
                        platform::runtime::DTMContext& context) {
    const std::string prefix = GetAIBlockPathPrefix(blockNumber);
    auto& parameters = context.Parameters();
    const std::string& name = element->Name;
    if (name == prefix + "MODE_BLK/Actual") {
        FollowActualMode(parameters, prefix, EqualsNumber(element->TransientValue, ModeManual));
    } else if (name == prefix + "OUT_SCALE/DecPoint") {
        // No value changes: each announcement lets the display format of that value follow the new point.
        for (auto target : DecPointTargets) {
            parameters.NotifyDataChanged(Lookup(parameters, prefix + std::string(target)), "");
        }
    } else if (name == prefix + "FSAFE_TYPE") {
        auto failSafeValue = Lookup(parameters, prefix + "FSAFE_VALUE");
        failSafeValue->Validity(EqualsNumber(element->TransientValue, 0));
        parameters.NotifyDataChanged(failSafeValue, "");
    }
}

void AIUnitParameterChanged(const std::shared_ptr<clsDataElement>& element, Parameters& parameters,
                            bool bNoNotify) {
    const std::string prefix = GetAIBlockPathPrefix(element->BlockNumber);
    const std::string& name = element->Name;
    if (name == prefix + "OUT_SCALE/Unit") {
        auto& model = DataModelOf(parameters);
        for (auto target : OutScaleUnitTargets) {
            auto dependant = Lookup(parameters, prefix + std::string(target));
            ConvertElementToUnit(model, *dependant, *element);
            if (!bNoNotify) {
                parameters.NotifyDataChanged(dependant, "");
            }
        }
    } else if (name == prefix + "OUT_UNIT_TEXT") {
        // Exactly as stored, blanks included: the unit lookup trims when it compares, the display does not.
        const std::string text = platform::com::CStr(element->TransientValue);
        DataModelOf(parameters)
            .PROFIBUSProfil3Units()
            .SetUnitInformation(UnitUserDefined, 1.0, 0.0, text, "");
        auto unit = Lookup(parameters, prefix + "OUT_SCALE/Unit");
        unit->SetStrValueFromIdxList(UnitUserDefined, text);
        if (!bNoNotify) {
            parameters.NotifyDataChanged(unit, "");
        }
    }
}

} // namespace blocks::tables
