// Totalizer function blocks: table (mass totalizer for block 2, volume totalizer otherwise) and the
// totalizer-unit handler.
#include "blocks/tables/DataModel_P3_FB_TOT.h"

#include "blocks/tables/BlockTable.h"
#include "blocks/tables/DataModel_P3_TB_FlowVarAr.h"
#include "datamodel/ChangePropagation.h"
#include "datamodel/clsDataElement.h"
#include "datamodel/clsDataModel.h"
#include "platform/com/ComError.h"
#include "platform/runtime/DTMContext.h"

#include <array>
#include <limits>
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
constexpr int32_t LockedDynamic = sfLocked | sfDynamic;
constexpr uint8_t MaskQuality = 252;
constexpr uint8_t MaskLimit = 3;
constexpr int16_t UnitLitre = 1038;
constexpr int16_t ChannelVolumeFlow = 273;
// Five years in seconds (5 x 365.25 x 86400): the limits start at what the flow limits total in that time.
constexpr double LimitSeedSeconds = 157788000.0;
constexpr double FloatMax = 3.402823E+38;

// What the block number decides: block 2 totalizes the transducer's mass flow, every other the volume flow.
struct TotalizerKind {
    std::string_view loLimit;
    std::string_view hiLimit;
    int16_t channel;
    int16_t unit;
    int16_t directoryPosition;
};
constexpr TotalizerKind MassTotalizer{"MASS_FLOW_LO_LIMIT", "MASS_FLOW_HI_LIMIT", 277, 1088, 24};
constexpr TotalizerKind VolumeTotalizer{"VOLUME_FLOW_LO_LIMIT", "VOLUME_FLOW_HI_LIMIT", 273, 1034, 28};

// The values measured in UNIT_TOT, in the order they follow a unit change.
constexpr std::array<std::string_view, 11> UnitTotTargets{
    "TOTAL/Value", "PRESET_TOT",      "ALARM_HYS",    "HI_HI_LIM",    "HI_LIM",         "LO_LIM",
    "LO_LO_LIM",   "HI_HI_ALM/Value", "HI_ALM/Value", "LO_ALM/Value", "LO_LO_ALM/Value"};

// One alarm record (Unacknowledged, AlarmState, an 8-byte time stamp, Subcode, Value in the totalizer unit).
std::array<BlockRow, 6> AlarmRecord(std::string_view node, std::string_view unack, std::string_view state,
                                    std::string_view stamp, std::string_view subcode, std::string_view value,
                                    int16_t relIndex, int16_t unit) {
    return {{
        {.path = node, .type = vtRecord, .initial = IV::Empty(), .relIndex = relIndex, .mode = emUpload},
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
        {.path = stamp,
         .type = vtTimeOfDay,
         .initial = IV::Empty(),
         .relIndex = relIndex,
         .dataPos = 2,
         .flags = LockedDynamic},
        {.path = subcode,
         .type = vtUnsigned16,
         .initial = IV::Empty(),
         .relIndex = relIndex,
         .dataPos = 10,
         .flags = LockedDynamic},
        {.path = value,
         .type = vtFloat,
         .initial = IV::Empty(),
         .relIndex = relIndex,
         .dataPos = 12,
         .flags = LockedDynamic,
         .unit = unit},
    }};
}

std::shared_ptr<clsDataElement> Lookup(const Parameters& parameters, const std::string& path) {
    auto element = std::dynamic_pointer_cast<clsDataElement>(parameters.GetElement(path));
    if (!element) {
        throw ComError(errObjectNotSet, "Object variable or With block variable not set", path);
    }
    return element;
}

} // namespace

std::string GetTOTBlockPathPrefix(int16_t blockNumber) {
    return "FUNC/" + std::to_string(blockNumber) + "/TOT/";
}

void CreateTOTParameters(int16_t blockNumber, platform::runtime::DTMContext& context) {
    auto& parameters = context.Parameters();
    const std::string prefix = GetTOTBlockPathPrefix(blockNumber);
    const TotalizerKind& kind = blockNumber == 2 ? MassTotalizer : VolumeTotalizer;

    const std::string entry = "FB_" + std::to_string(blockNumber);
    AddCompDirEntry(parameters, entry, 1, kind.directoryPosition);
    SetCompDirEntryValues(parameters, entry, blockNumber, 16, 36);

    // Seeds from the transducer limits' initial values as they stand now, in double precision (the
    // transducer declares them as Double, so 0.8 gives exactly 126230400). The lower limit is read first.
    const std::string transducer = GetTBBlockPathPrefix(1);
    const double lo =
        platform::com::CDbl(Lookup(parameters, transducer + std::string(kind.loLimit))->InitialValue) *
        LimitSeedSeconds;
    const double hi =
        platform::com::CDbl(Lookup(parameters, transducer + std::string(kind.hiLimit))->InitialValue) *
        LimitSeedSeconds;
    const int16_t unit = kind.unit;
    // The view address is a 16-bit sum; a block number that leaves 16 bits raises instead of wrapping.
    const int32_t viewAddress = int32_t{blockNumber} * 256 + 240;
    if (viewAddress > std::numeric_limits<int16_t>::max() ||
        viewAddress < std::numeric_limits<int16_t>::min()) {
        throw ComError::Overflow("CreateTOTParameters");
    }

    // Rows whose cell reads "added as X, then Y" carry both: the add-parameter value and the final one.
    const BlockRow rows[] = {
        {.path = "BlockIndex",
         .type = vtUnsigned8,
         .initial = IV::Integer(blockNumber),
         .flags = sfLocked,
         .addressing = RowAddressing::NumberOnly},
        {.path = "BLK_OBJ/", .type = vtRecord, .initial = IV::Empty(), .relIndex = 0, .mode = 145},
        {.path = "BLK_OBJ/Reserved",
         .type = vtUnsigned8,
         .initial = IV::Empty(),
         .relIndex = 0,
         .dataPos = 0,
         .flags = sfLocked},
        {.path = "BLK_OBJ/Block_Object",
         .type = vtUnsigned8,
         .initial = IV::Integer(2),
         .relIndex = 0,
         .dataPos = 1,
         .flags = sfLocked,
         .controlType = ctValueList},
        {.path = "BLK_OBJ/Parent_Class",
         .type = vtUnsigned8,
         .initial = IV::Integer(5),
         .relIndex = 0,
         .dataPos = 2,
         .flags = sfLocked,
         .controlType = ctValueList},
        {.path = "BLK_OBJ/Class",
         .type = vtUnsigned8,
         .initial = IV::Integer(8),
         .relIndex = 0,
         .dataPos = 3,
         .flags = sfLocked,
         .controlType = ctValueList},
        {.path = "BLK_OBJ/DD_Reference",
         .type = vtInteger32,
         .initial = IV::Empty(),
         .relIndex = 0,
         .dataPos = 4,
         .flags = sfLocked},
        {.path = "BLK_OBJ/DD_Revision",
         .type = vtUnsigned16,
         .initial = IV::Empty(),
         .relIndex = 0,
         .dataPos = 8,
         .flags = sfLocked},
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
         .initial = IV::Empty(),
         .relIndex = 0,
         .dataPos = 14,
         .flags = sfLocked},
        {.path = "BLK_OBJ/Number_of_Parameters",
         .type = vtUnsigned16,
         .initial = IV::Integer(36),
         .relIndex = 0,
         .dataPos = 15,
         .flags = sfLocked},
        {.path = "BLK_OBJ/Address_of_View_1",
         .type = vtUnsigned16,
         .initial = IV::Integer(static_cast<int16_t>(viewAddress)),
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
         .initial = IV::EmptyText(),
         .relIndex = 2,
         .dataPos = 0,
         .mode = 147,
         .finalInitial = IV::Blanks(32)},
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
        {.path = "MODE_BLK/", .type = vtRecord, .initial = IV::Empty(), .relIndex = 6, .mode = 145},
        // A totalizer starts out of service and permits automatic mode only.
        {.path = "MODE_BLK/Actual",
         .type = vtUnsigned8,
         .initial = IV::Integer(8),
         .relIndex = 6,
         .dataPos = 0,
         .flags = LockedDynamic,
         .controlType = ctValueList,
         .finalInitial = IV::Integer(128)},
        {.path = "MODE_BLK/Permitted",
         .type = vtUnsigned8,
         .initial = IV::Integer(152),
         .relIndex = 6,
         .dataPos = 1,
         .flags = LockedDynamic,
         .controlType = ctBitList,
         .finalInitial = IV::Integer(8)},
        {.path = "MODE_BLK/Normal",
         .type = vtUnsigned8,
         .initial = IV::Integer(8),
         .relIndex = 6,
         .dataPos = 2,
         .flags = LockedDynamic,
         .controlType = ctValueList},
        {.path = "ALARM_SUM/", .type = vtRecord, .initial = IV::Empty(), .relIndex = 7, .mode = 145},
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
        {.path = "BATCH/", .type = vtRecord, .initial = IV::Empty(), .relIndex = 8, .mode = 147},
        {.path = "BATCH/BATCH_ID",
         .type = vtUnsigned32,
         .length = 4,
         .initial = IV::Long(0),
         .relIndex = 8,
         .dataPos = 0},
        {.path = "BATCH/RUP", .type = vtUnsigned16, .initial = IV::Integer(0), .relIndex = 8, .dataPos = 4},
        {.path = "BATCH/OPERATION",
         .type = vtUnsigned16,
         .initial = IV::Integer(0),
         .relIndex = 8,
         .dataPos = 6},
        {.path = "BATCH/PHASE", .type = vtUnsigned16, .initial = IV::Integer(0), .relIndex = 8, .dataPos = 8},
        {.path = "TOTAL/", .type = vtRecord, .initial = IV::Empty(), .relIndex = 10, .mode = 145},
        {.path = "TOTAL/Value",
         .type = vtFloat,
         .initial = IV::Integer(0),
         .relIndex = 10,
         .dataPos = 0,
         .flags = LockedDynamic,
         .unit = unit},
        // Quality (bits 2..7) and limit (bits 0..1) share the status byte at position 4.
        {.path = "TOTAL/StatusQuality",
         .type = vtUnsigned8,
         .initial = IV::Integer(79),
         .relIndex = 10,
         .dataPos = 4,
         .flags = LockedDynamic,
         .accessMask = MaskQuality,
         .controlType = ctValueList},
        {.path = "TOTAL/StatusLimit",
         .type = vtUnsigned8,
         .initial = IV::Integer(0),
         .relIndex = 10,
         .dataPos = 4,
         .flags = LockedDynamic,
         .accessMask = MaskLimit,
         .controlType = ctValueList},
        {.path = "UNIT_TOT",
         .type = vtUnsigned16,
         .initial = IV::Integer(UnitLitre),
         .relIndex = 11,
         .dataPos = 0,
         .mode = 147,
         .controlType = ctValueList,
         .finalInitial = IV::Integer(unit)},
        {.path = "CHANNEL",
         .type = vtUnsigned16,
         .initial = IV::Integer(ChannelVolumeFlow),
         .relIndex = 12,
         .dataPos = 0,
         .mode = 147,
         .controlType = ctValueList,
         .finalInitial = IV::Integer(kind.channel)},
        {.path = "SET_TOT",
         .type = vtUnsigned8,
         .initial = IV::Integer(0),
         .relIndex = 13,
         .dataPos = 0,
         .mode = 147,
         .controlType = ctValueList},
        {.path = "MODE_TOT",
         .type = vtUnsigned8,
         .initial = IV::Integer(0),
         .relIndex = 14,
         .dataPos = 0,
         .mode = 147,
         .controlType = ctValueList},
        {.path = "FAIL_TOT",
         .type = vtUnsigned8,
         .initial = IV::Integer(0),
         .relIndex = 15,
         .dataPos = 0,
         .mode = 147,
         .controlType = ctValueList},
        {.path = "PRESET_TOT",
         .type = vtFloat,
         .initial = IV::Integer(0),
         .relIndex = 16,
         .dataPos = 0,
         .mode = 147,
         .unit = unit},
        {.path = "ALARM_HYS",
         .type = vtFloat,
         .initial = IV::Double((hi - lo) / 200),
         .relIndex = 17,
         .dataPos = 0,
         .mode = 147,
         .unit = unit,
         .anchor = "FAIL_TOT"},
        {.path = "HI_HI_LIM",
         .type = vtFloat,
         .initial = IV::Double(FloatMax),
         .relIndex = 18,
         .dataPos = 0,
         .mode = 147,
         .unit = unit,
         .finalInitial = IV::Double(hi),
         .anchor = "ALARM_HYS"},
        {.path = "HI_LIM",
         .type = vtFloat,
         .initial = IV::Double(FloatMax),
         .relIndex = 19,
         .dataPos = 0,
         .mode = 147,
         .unit = unit,
         .finalInitial = IV::Double(hi),
         .anchor = "HI_HI_LIM"},
        {.path = "LO_LIM",
         .type = vtFloat,
         .initial = IV::Double(-FloatMax),
         .relIndex = 20,
         .dataPos = 0,
         .mode = 147,
         .unit = unit,
         .finalInitial = IV::Double(lo),
         .anchor = "PRESET_TOT"},
        {.path = "LO_LO_LIM",
         .type = vtFloat,
         .initial = IV::Double(-FloatMax),
         .relIndex = 21,
         .dataPos = 0,
         .mode = 147,
         .unit = unit,
         .finalInitial = IV::Double(lo)},
    };
    static_assert(std::extent_v<decltype(rows)> == 48);

    const BlockScope scope{.prefix = prefix, .blockType = pbfFunctionTOTBlock, .blockNumber = blockNumber};
    ApplyBlockRows(parameters, scope, rows);
    // BlockIndex, the rows above and four alarm records of six: the block's 72 elements.
    static_assert(std::extent_v<decltype(rows)> + 4 * 6 == 72);
    ApplyBlockRows(parameters, scope,
                   AlarmRecord("HI_HI_ALM/", "HI_HI_ALM/Unacknowledged", "HI_HI_ALM/AlarmState",
                               "HI_HI_ALM/TimeStamp", "HI_HI_ALM/Subcode", "HI_HI_ALM/Value", 22, unit));
    ApplyBlockRows(parameters, scope,
                   AlarmRecord("HI_ALM/", "HI_ALM/Unacknowledged", "HI_ALM/AlarmState", "HI_ALM/TimeStamp",
                               "HI_ALM/Subcode", "HI_ALM/Value", 23, unit));
    ApplyBlockRows(parameters, scope,
                   AlarmRecord("LO_ALM/", "LO_ALM/Unacknowledged", "LO_ALM/AlarmState", "LO_ALM/TimeStamp",
                               "LO_ALM/Subcode", "LO_ALM/Value", 24, unit));
    ApplyBlockRows(parameters, scope,
                   AlarmRecord("LO_LO_ALM/", "LO_LO_ALM/Unacknowledged", "LO_LO_ALM/AlarmState",
                               "LO_LO_ALM/TimeStamp", "LO_LO_ALM/Subcode", "LO_LO_ALM/Value", 25, unit));
}

void TOTParameterChanged(int16_t blockNumber, const std::shared_ptr<clsDataElement>& element,
                         platform::runtime::DTMContext& context) {
    const std::string prefix = GetTOTBlockPathPrefix(blockNumber);
    if (element->Name != prefix + "UNIT_TOT") {
        return;
    }
    auto& parameters = context.Parameters();
    auto& model = DataModelOf(parameters);
    // Each target is announced before the next is looked up: the announcement re-enters the change
    // handling (the limit formats follow there).
    for (auto target : UnitTotTargets) {
        auto dependant = Lookup(parameters, prefix + std::string(target));
        ConvertElementToUnit(model, *dependant, *element);
        parameters.NotifyDataChanged(dependant, "");
    }
}

} // namespace blocks::tables
