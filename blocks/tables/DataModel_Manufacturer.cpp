// Manufacturer-specific parameters of the flowmeter and the handlers that keep their dependants consistent.
#include "blocks/tables/DataModel_Manufacturer.h"

#include "blocks/tables/BlockTable.h"
#include "blocks/tables/DataModel_P3_FB_AI.h"
#include "blocks/tables/DataModel_P3_FB_TOT.h"
#include "blocks/tables/DataModel_P3_TB_FlowVarAr.h"
#include "blocks/tables/DeviceConstants.h"
#include "blocks/units/clsPROFIBUSProfil3Units.h"
#include "datamodel/FacadeServices.h"
#include "datamodel/IniHelpers.h"
#include "datamodel/ModelBuild.h"
#include "datamodel/ProjectHelpers.h"
#include "datamodel/TraceHelpers.h"
#include "datamodel/clsDataElement.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/os/VbString.h"
#include "platform/runtime/DTMContext.h"

#include <array>
#include <cmath>
#include <string>

namespace blocks::tables {
namespace {

using namespace datamodel;
using platform::com::ComError;
using platform::com::Variant;
using platform::runtime::Parameters;
using IV = InitValue;

constexpr int32_t errObjectNotSet = 91;
constexpr int16_t ChannelVolumeFlow = 273;
constexpr int16_t ChannelMassFlow = 277;
constexpr int16_t UnitMillimetre = 1013;
constexpr int32_t SelectorFreeText = 249;

constexpr std::array<BlockRow, 11> ManuPBRows{{
    {.path = "MANU/ACCESS_LEVEL",
     .type = vtUnsigned8,
     .initial = IV::Integer(1),
     .relIndex = 34,
     .dataPos = 0,
     .mode = 145,
     .flags = sfLocked | sfDynamic,
     .controlType = ctValueList},
    {.path = "MANU/SOFTWARE_ID_NUM",
     .type = vtString,
     .length = SoftwareIdNumLength,
     .initial = IV::Padded(SoftwareIdNumDigits, SoftwareIdNumLength),
     .relIndex = 35,
     .dataPos = 0,
     .mode = 145,
     .flags = sfLocked},
    {.path = "MANU/PRODUCTION_DATE",
     .type = vtString,
     .length = 16,
     .initial = IV::Blanks(16),
     .relIndex = 36,
     .dataPos = 0,
     .mode = 145,
     .flags = sfLocked},
    {.path = "MANU/ELECTRONIC_SER_NUM",
     .type = vtString,
     .length = 8,
     .initial = IV::Blanks(8),
     .relIndex = 37,
     .dataPos = 0,
     .mode = 145,
     .flags = sfLocked},
    {.path = "MANU/FLOAT_MATERIAL",
     .type = vtUnsigned8,
     .initial = IV::Integer(252),
     .relIndex = 38,
     .dataPos = 0,
     .mode = 145,
     .flags = sfLocked,
     .controlType = ctValueList,
     .extraAccess = true},
    {.path = "MANU/FLOAT_SHAPE",
     .type = vtUnsigned8,
     .initial = IV::Integer(252),
     .relIndex = 39,
     .dataPos = 0,
     .mode = 145,
     .flags = sfLocked,
     .controlType = ctValueList,
     .extraAccess = true},
    {.path = "MANU/CONE_NUMBER",
     .type = vtUnsigned8,
     .initial = IV::Integer(252),
     .relIndex = 40,
     .dataPos = 0,
     .mode = 145,
     .flags = sfLocked,
     .controlType = ctValueList,
     .extraAccess = true},
    // The free texts are valid only while their selector holds 249 ("other"), see the handler.
    {.path = "MANU/FLOAT_MATERIAL_TEXT",
     .type = vtString,
     .length = 16,
     .initial = IV::Blanks(16),
     .relIndex = 51,
     .dataPos = 0,
     .mode = 145,
     .flags = sfLocked,
     .validity = false,
     .extraAccess = true},
    {.path = "MANU/FLOAT_SHAPE_TEXT",
     .type = vtString,
     .length = 16,
     .initial = IV::Blanks(16),
     .relIndex = 52,
     .dataPos = 0,
     .mode = 145,
     .flags = sfLocked,
     .validity = false,
     .extraAccess = true},
    {.path = "MANU/CONE_NUMBER_TEXT",
     .type = vtString,
     .length = 16,
     .initial = IV::Blanks(16),
     .relIndex = 53,
     .dataPos = 0,
     .mode = 145,
     .flags = sfLocked,
     .validity = false,
     .extraAccess = true},
    {.path = "CHANNEL",
     .type = vtUnsigned16,
     .mode = 0,
     .flags = sfLocked,
     .addressing = RowAddressing::None},
}};

constexpr BlockRow ManuTBValue(std::string_view path, int16_t relIndex, double initial, int16_t unit = 0) {
    return {.path = path,
            .type = vtFloat,
            .initial = IV::Double(initial),
            .relIndex = relIndex,
            .dataPos = 0,
            .mode = 145,
            .flags = sfLocked,
            .unit = unit};
}
constexpr BlockRow ManuTBList(std::string_view path, int16_t relIndex, int32_t type, int16_t initial) {
    return {.path = path,
            .type = type,
            .initial = IV::Integer(initial),
            .relIndex = relIndex,
            .dataPos = 0,
            .mode = 145,
            .flags = sfLocked,
            .controlType = ctValueList};
}
constexpr BlockRow WithRange(BlockRow row, double min, double max) {
    row.range = DoubleRange(min, max);
    return row;
}

constexpr std::array<BlockRow, 24> ManuTBRows{{
    // The only downloaded manufacturer-specific value; its range follows the lower range limit.
    {.path = "MANU/CUT_OFF_HYSTERESIS",
     .type = vtFloat,
     .initial = IV::Double(0.0),
     .relIndex = 53,
     .dataPos = 0,
     .mode = 147,
     .unit = 1349,
     .range = DoubleRange(0.0, 0.0)},
    {.path = "MANU/SENSOR_OUT",
     .type = vtFloat,
     .initial = IV::Double(0.0),
     .relIndex = 54,
     .dataPos = 0,
     .mode = 145,
     .flags = sfLocked | sfDynamic},
    {.path = "MANU/SENSOR_TEMPERATURE",
     .type = vtFloat,
     .initial = IV::Double(0.0),
     .relIndex = 55,
     .dataPos = 0,
     .mode = 145,
     .flags = sfLocked | sfDynamic,
     .unit = 1001},
    {.path = "MANU/TAB_STATUS",
     .type = vtUnsigned8,
     .initial = IV::Integer(0),
     .relIndex = 58,
     .dataPos = 0,
     .mode = 145,
     .flags = sfLocked | sfDynamic,
     .controlType = ctValueList},
    {.path = "MANU/NAME_OF_FLUID",
     .type = vtString,
     .length = 32,
     .initial = IV::Blanks(32),
     .relIndex = 59,
     .dataPos = 0,
     .mode = 145,
     .flags = sfLocked},
    ManuTBList("MANU/PHASE_OF_FLUID", 60, vtUnsigned8, 0),
    WithRange(ManuTBValue("MANU/TEMPERATURE", 61, 190.0, 1000), 190.0, 580.0),
    ManuTBList("MANU/TEMPERATURE_UNIT", 62, vtUnsigned16, 1000),
    WithRange(ManuTBValue("MANU/PRESSURE", 63, 0.0, 1137), 0.0, 100.0),
    ManuTBList("MANU/PRESSURE_UNIT", 64, vtUnsigned16, 1137),
    ManuTBList("MANU/PRESSURE_REFERENCE", 65, vtUnsigned8, 0),
    WithRange(ManuTBValue("MANU/DENSITY", 66, 1.0, 1103), 0.0, 9.0),
    ManuTBList("MANU/DENSITY_UNIT", 67, vtUnsigned16, 1103),
    WithRange(ManuTBValue("MANU/VISCOSITY", 68, 1.0, 1162), 0.0, 9.0),
    ManuTBList("MANU/VISCOSITY_UNIT", 69, vtUnsigned16, 1162),
    WithRange(ManuTBValue("MANU/COMPR_FACTOR", 70, 1.0), 0.0, 100.0),
    ManuTBList("MANU/FLOW_REFERENCE", 71, vtUnsigned8, 0),
    ManuTBValue("MANU/LOWER_RANGE_LIMIT", 72, 0.0, 1349),
    ManuTBValue("MANU/UPPER_RANGE_LIMIT", 73, 0.4, 1349),
    {.path = "MANU/TAB_MIN_NUMBER",
     .type = vtUnsigned8,
     .initial = IV::Integer(6),
     .relIndex = 78,
     .dataPos = 0,
     .mode = 145,
     .flags = sfLocked},
    {.path = "MANU/TAB_MAX_NUMBER",
     .type = vtUnsigned8,
     .initial = IV::Integer(13),
     .relIndex = 79,
     .dataPos = 0,
     .mode = 145,
     .flags = sfLocked},
    ManuTBList("MANU/TAB_UNIT", 80, vtUnsigned16, 1349),
    // Internal latch of the zero-point adjustment: never transferred, never addressed.
    {.path = "~/ZERO_POINT_ADJUST",
     .type = vtUnsigned8,
     .initial = IV::Integer(0),
     .mode = 0,
     .controlType = ctValueList,
     .addressing = RowAddressing::None,
     .absolutePath = true},
    {.path = "CHANNEL",
     .type = vtUnsigned16,
     .mode = 0,
     .flags = sfLocked,
     .addressing = RowAddressing::None},
}};

bool IsTrue(const std::optional<bool>& condition) {
    return condition.value_or(false);
}

bool Equals(const Variant& value, const Variant& number) {
    return IsTrue(platform::com::VbEqual(value, number));
}

bool Greater(const Variant& value, double limit) {
    const auto order = platform::com::VbCompare(value, Variant::Double(limit));
    return order && *order > 0;
}
bool Less(const Variant& value, double limit) {
    const auto order = platform::com::VbCompare(value, Variant::Double(limit));
    return order && *order < 0;
}

// Looks up an element that the tables declare; a missing one is the runtime's "object not set".
std::shared_ptr<clsDataElement> Lookup(const Parameters& parameters, const std::string& path) {
    auto element = std::dynamic_pointer_cast<clsDataElement>(parameters.GetElement(path));
    if (!element) {
        throw ComError(errObjectNotSet, {}, path);
    }
    return element;
}

void Announce(Parameters& parameters, const std::shared_ptr<clsDataElement>& element) {
    parameters.NotifyDataChanged(element, "");
}

// Process-wide: the reaction to a write-locking change must not run again inside its own notification.
bool g_WriteLockingGuard = false;

// Sets the guard for one notification and clears it on every way out, errors included. Only the call that
// set the guard clears it, so a failure in a nested handler cannot reopen the outer one.
class WriteLockingGuardScope {
public:
    WriteLockingGuardScope() { g_WriteLockingGuard = true; }
    ~WriteLockingGuardScope() { g_WriteLockingGuard = false; }
    WriteLockingGuardScope(const WriteLockingGuardScope&) = delete;
    WriteLockingGuardScope& operator=(const WriteLockingGuardScope&) = delete;
};

} // namespace

// ---- Tables ----------------------------------------------------------------------------------------------

void CreateManuPBParameters(int16_t blockNumber, platform::runtime::DTMContext& context) {
    ApplyBlockRows(context.Parameters(),
                   {.prefix = "PHYS/", .blockType = pbfPhysicalBlock, .blockNumber = blockNumber},
                   ManuPBRows);
}

void CreateManuTBParameters(int16_t blockNumber, platform::runtime::DTMContext& context) {
    const std::string prefix = GetTBBlockPathPrefix(blockNumber);
    ApplyBlockRows(context.Parameters(),
                   {.prefix = prefix, .blockType = pbfTransducerBlock, .blockNumber = blockNumber},
                   ManuTBRows);
}

// ---- Change handlers -------------------------------------------------------------------------------------

void ManuPBParameterChanged(const ManuElement& element, Parameters& parameters, int32_t /*nestLevel*/) {
    const std::string& name = element->Name;
    if (name == "PHYS/IDENT_NUMBER_SELECTOR") {
        auto wholeString = Lookup(parameters, "SlaveBusParamSet_WholeString");
        UpdateIdentNumber(*element, *wholeString);
        Announce(parameters, wholeString);
    } else if (name == "PHYS/MANU/FLOAT_MATERIAL" || name == "PHYS/MANU/FLOAT_SHAPE" ||
               name == "PHYS/MANU/CONE_NUMBER") {
        auto text = Lookup(parameters, name + "_TEXT");
        const auto isFreeText =
            platform::com::VbEqual(element->TransientValue, Variant::Long(SelectorFreeText));
        if (!isFreeText) {
            throw ComError::InvalidUseOfNull("ManuPBParameterChanged");
        }
        text->Validity(*isFreeText);
        Announce(parameters, text);
    } else if (name == "PHYS/WRITE_LOCKING") {
        if (!g_WriteLockingGuard) {
            WriteLockingGuardScope guard;
            parameters.NotifyDataSetChanged();
        }
    }
}

void ManuTBParameterChanged(int16_t blockNumber, const ManuElement& element,
                            platform::runtime::DTMContext& context) {
    const std::string prefix = GetTBBlockPathPrefix(blockNumber);
    auto& parameters = context.Parameters();
    const std::string& name = element->Name;

    // Moves each dependant into the unit the changed unit parameter now holds, announcing one before the next
    // is looked up (the announcement may change what the next one depends on).
    auto convertInto = [&](std::initializer_list<std::string_view> targets) {
        auto& model = DataModelOf(parameters);
        for (auto target : targets) {
            auto dependant = Lookup(parameters, prefix + std::string(target));
            ConvertElementToUnit(model, *dependant, *element);
            Announce(parameters, dependant);
        }
    };

    if (name == prefix + "MANU/TAB_UNIT") {
        convertInto({"MANU/LOWER_RANGE_LIMIT", "MANU/UPPER_RANGE_LIMIT"});
    } else if (name == prefix + "VOLUME_FLOW_UNITS") {
        convertInto({"MANU/CUT_OFF_HYSTERESIS"});
    } else if (name == prefix + "MANU/DENSITY_UNIT") {
        convertInto({"MANU/DENSITY"});
    } else if (name == prefix + "MANU/VISCOSITY_UNIT") {
        convertInto({"MANU/VISCOSITY"});
    } else if (name == prefix + "MANU/LOWER_RANGE_LIMIT") {
        const auto& units = UnitTableOf(context);
        // The bound is stored in the target's initial unit: range checks read their bounds in that unit,
        // whatever unit the value is shown in at the moment.
        auto limitIn = [&](const clsDataElement& target, double factor) {
            const double limit = platform::com::CDbl(element->TransientValue);
            const int16_t from = element->nTransientUnit;
            const int16_t to = target.nInitUnit;
            const double x =
                (from == eucUnknown || to == eucUnknown) ? limit : units.CalculateUnitValue(limit, from, to);
            const double bound = x * factor;
            if (!std::isfinite(bound)) {
                throw ComError::Overflow("ManuTBParameterChanged");
            }
            return bound;
        };
        auto hysteresis = Lookup(parameters, prefix + "MANU/CUT_OFF_HYSTERESIS");
        hysteresis->SetRange(0, Variant::Integer(0), Variant::Double(limitIn(*hysteresis, 0.2)));
        Announce(parameters, hysteresis);

        // Read at every change so an edited settings file takes effect without a new model build.
        const std::string iniFile = DTMIniFile(context);
        const std::string rangeValidation =
            ReadIniString(iniFile, "Advanced", "LowFlowCutoffRangeValidation");
        const std::string writable = ReadIniString(iniFile, "Advanced", "LowFlowCutoffWritable");
        if (platform::os::UCase(rangeValidation) == "TRUE" && platform::os::UCase(writable) == "TRUE") {
            auto cutoff = Lookup(parameters, prefix + "LOW_FLOW_CUTOFF");
            cutoff->SetRange(0, Variant::Integer(0), Variant::Double(limitIn(*cutoff, 0.8)));
            Announce(parameters, cutoff);
        }
    } else if (name == prefix + "ZERO_POINT_ADJUST") {
        // A latch: the first adjustment is kept until something else resets the internal value.
        auto latch = Lookup(parameters, "~/ZERO_POINT_ADJUST");
        if (Equals(latch->TransientValue, Variant::Integer(0))) {
            latch->TransientValue = element->TransientValue;
            latch->DeviceValue = element->DeviceValue;
            Announce(parameters, latch);
        }
    }
}

void ManuAIParameterChanged(int16_t blockNumber, const ManuElement& element,
                            platform::runtime::DTMContext& context) {
    if (element->Name != GetAIBlockPathPrefix(blockNumber) + "CHANNEL") {
        return;
    }
    // The state object is the facade's; a host without the capability is simply skipped.
    UpdateNavigationStructure(context);
}

// The totalizer blocks and the physical block's dependencies have no manufacturer-specific reaction; the
// handlers exist so that every block type is dispatched the same way.
void ManuTOTParameterChanged(int16_t /*blockNumber*/, const ManuElement& /*element*/,
                             platform::runtime::DTMContext& /*context*/) {}

// ---- Dependency handlers ---------------------------------------------------------------------------------

void UpdateManuPBDependencies(const ManuElement& /*element*/, Parameters& /*parameters*/, bool /*flag*/) {}

void UpdateManuTBValueLists(const ManuElement& element, Parameters& parameters, bool flag) {
    const std::string prefix = GetTBBlockPathPrefix(element->BlockNumber);
    const std::string& name = element->Name;
    if (name == prefix + "MANU/PHASE_OF_FLUID" || name == prefix + "VOLUME_FLOW_UNITS") {
        // The volume-flow unit list follows the phase of the fluid (gas units for phase 1), also when the
        // unit itself changes, so the list never depends on which of the two was visited last.
        auto phase = name == prefix + "VOLUME_FLOW_UNITS" ? Lookup(parameters, prefix + "MANU/PHASE_OF_FLUID")
                                                          : element;
        auto units = Lookup(parameters, prefix + "VOLUME_FLOW_UNITS");
        units->ValueList = units->GetValueLists(Equals(phase->TransientValue, Variant::Integer(1)) ? 1 : 0);
    } else if (name == prefix + "NOMINAL_SIZE_UNITS") {
        auto size = Lookup(parameters, prefix + "NOMINAL_SIZE");
        const bool metric = Equals(element->TransientValue, Variant::Integer(UnitMillimetre));
        size->ValueList = size->GetValueLists(metric ? 0 : 1);
        struct SizePair {
            double inch;
            int16_t millimetre;
        };
        static constexpr std::array<SizePair, 8> Sizes{
            {{0.5, 15}, {1, 25}, {1.5, 40}, {2, 50}, {3, 80}, {4, 100}, {5, 125}, {6, 150}}};
        for (const auto& pair : Sizes) {
            if (metric && Equals(size->TransientValue, Variant::Double(pair.inch))) {
                size->TransientValue = Variant::Integer(pair.millimetre);
                break;
            }
            if (!metric && Equals(size->TransientValue, Variant::Integer(pair.millimetre))) {
                const bool whole = pair.inch == std::floor(pair.inch);
                size->TransientValue =
                    whole ? Variant::Integer(static_cast<int16_t>(pair.inch)) : Variant::Double(pair.inch);
                break;
            }
        }
        if (!flag) {
            Announce(parameters, size);
        }
    }
}

void UpdateAIUnits(const ManuElement& element, Parameters& parameters, bool flag) {
    const std::string prefix = GetAIBlockPathPrefix(element->BlockNumber);
    const std::string& name = element->Name;
    if (name == prefix + "CHANNEL") {
        if (parameters.IsUpdating()) {
            return;
        }
        std::string unitPath;
        if (Equals(element->TransientValue, Variant::Integer(ChannelVolumeFlow))) {
            unitPath = "TRANS/1/FlowVarAr/VOLUME_FLOW_UNITS";
        } else if (Equals(element->TransientValue, Variant::Integer(ChannelMassFlow))) {
            unitPath = "TRANS/1/FlowVarAr/MASS_FLOW_UNITS";
        } else {
            // A channel that names no transducer value has no unit to follow; the units stay as they are.
            TraceLine("UpdateAIUnits", "No unit for CHANNEL " + platform::com::CStr(element->TransientValue),
                      &parameters.Channels().DTMContext());
            return;
        }
        auto unitElement = Lookup(parameters, unitPath);
        const int16_t unit = platform::com::CInt(unitElement->TransientValue);
        for (std::string_view target : {"PV_SCALE/Up_Val", "PV_SCALE/Lo_Val", "SIMULATE/Value"}) {
            auto dependant = Lookup(parameters, prefix + std::string(target));
            dependant->nTransientUnit = unit;
            if (!flag) {
                Announce(parameters, dependant);
            }
        }
        return;
    }
    static constexpr std::array<std::string_view, 8> Formatted{
        "ALARM_HYS",        "HI_HI_LIM", "LO_LO_LIM", "OUT_SCALE/Up_Val",
        "OUT_SCALE/Lo_Val", "OUT/Value", "HI_LIM",    "LO_LIM"};
    for (auto target : Formatted) {
        if (name == prefix + std::string(target)) {
            auto decPoint = Lookup(parameters, prefix + "OUT_SCALE/DecPoint");
            std::string format = "0";
            if (Greater(decPoint->TransientValue, 0.0)) {
                format = "0." +
                         std::string(static_cast<size_t>(platform::com::CInt(decPoint->TransientValue)), '0');
            }
            element->ValueFormat = format;
            if (Greater(element->TransientValue, 999999.0) || Less(element->TransientValue, -999999.0)) {
                element->ValueFormat += "E+00";
            }
            return;
        }
    }
}

void UpdateTOTLimitUnits(const ManuElement& element, Parameters& /*parameters*/, bool /*flag*/) {
    const std::string prefix = GetTOTBlockPathPrefix(element->BlockNumber);
    const std::string& name = element->Name;
    static constexpr std::array<std::string_view, 5> Limits{"ALARM_HYS", "HI_HI_LIM", "HI_LIM", "LO_LIM",
                                                            "LO_LO_LIM"};
    for (auto target : Limits) {
        if (name == prefix + std::string(target)) {
            element->ValueFormat = "0.0000";
            if (Greater(element->TransientValue, 999999.0) || Less(element->TransientValue, -999999.0)) {
                element->ValueFormat += "E+00";
            }
            return;
        }
    }
    if (name == prefix + "UNIT_TOT") {
        if (!platform::com::CStr(element->ValueLists).empty()) {
            element->ValueList = element->GetValueLists(element->BlockNumber == 2 ? 0 : 1);
        }
    }
}

bool ManuPBWriteLockingGuard() {
    return g_WriteLockingGuard;
}

} // namespace blocks::tables
