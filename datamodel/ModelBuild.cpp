#include "datamodel/ModelBuild.h"

#include "datamodel/BlockTables.h"
#include "datamodel/Channels.h"
#include "datamodel/DataModelHelpers.h"
#include "platform/com/ComError.h"
#include "platform/os/Paths.h"
#include "platform/os/TextFile.h"
#include "platform/os/VersionInfo.h"
#include "platform/runtime/DTMContext.h"

#include <cmath>
#include <limits>

namespace datamodel {

int16_t FunctionBlockCount = 0;

namespace {

using platform::com::Variant;
using platform::runtime::Parameters;

constexpr int16_t SlaveBusParamSetModuleAI = 4;
constexpr int16_t SlaveBusParamSetModuleTOT = 5;

IBlockTables& TablesOf(clsDataModel& model) {
    IBlockTables* tables = model.BlockTables();
    if (tables == nullptr) {
        throw platform::com::ComError(91, "No block tables are registered with the data model",
                                      "CreateDataModel");
    }
    return *tables;
}

void CreateInternalElements(Parameters& parameters) {
    auto tag = AddParameter(parameters, "~/Tag", Variant::String(""), vtString, -1);
    tag->InitialValue = Variant::String(std::string(32, ' '));
    for (const char* name : {"~/Address", "~/NewAddress"}) {
        auto address = AddParameter(parameters, name, Variant::Integer(126), vtUnsigned8, 1);
        address->RequiredUserLevel = 2;
        address->SetRange(0, Variant::Integer(0), Variant::Integer(126));
    }
    auto version = AddParameter(parameters, "VersionNr",
                                Variant::String(platform::os::ComponentVersionText()), vtString, -1);
    version->ElementMode = emDefault;
}

} // namespace

int32_t DefaultValueTypeLength(int32_t valueType) {
    switch (valueType) {
    case vtUnsigned8:
    case vtBoolean:
        return 1;
    case vtUnsigned16:
    case vtInteger16:
        return 2;
    case vtUnsigned24:
    case vtInteger24:
        return 3;
    case vtInteger32:
    case vtFloat:
    case vtUnsigned32:
        return 4;
    case vtDouble:
    case vtDate:
    case vtTimeOfDay:
        return 8;
    case vtTimeDifference:
        return 17;
    case vtString:
        return -1;
    default:
        return 0;
    }
}

std::shared_ptr<clsDataElement> AddParameter(Parameters& parameters, const std::string& name,
                                             const Variant& initialValue, int32_t valueType, int32_t length,
                                             const std::optional<std::string>& anchorPath,
                                             const std::optional<std::string>& anchorPath2) {
    auto element = std::make_shared<clsDataElement>();
    element->Name = name;
    element->InitialValue = initialValue;
    element->ValueType = valueType;
    element->ValueTypeLength = length < 0 ? DefaultValueTypeLength(valueType) : length;
    if (valueType == vtByteArray) {
        if (!initialValue.IsEmpty() && !initialValue.IsArray() && element->ValueTypeLength >= 1) {
            const uint8_t fill = platform::com::CByte(initialValue);
            element->InitialValue = Variant::ByteArray(
                std::vector<uint8_t>(static_cast<std::size_t>(element->ValueTypeLength), fill));
        }
        element->RawByteOrder = true;
    } else {
        element->RawByteOrder = false;
    }
    element->ElementMode = emDefault;
    element->RequiredUserLevel = 1;
    element->ControlType(ctSingleValue);
    element->ValueFormat.clear();
    parameters.Add(element, anchorPath, anchorPath2);
    return element;
}

void ProcessBlockElements(clsDataElement& element) {
    auto blockIndex = [&element]() {
        const int32_t index = 16 + element.RelIndex;
        if (index > std::numeric_limits<int16_t>::max()) {
            throw platform::com::ComError::Overflow("ProcessBlockElements");
        }
        return static_cast<int16_t>(index);
    };
    switch (element.BlockType) {
    case pbfDeviceDirectory:
        element.Slot = 1;
        element.index = element.RelIndex;
        break;
    case pbfPhysicalBlock:
        element.Slot = 0;
        element.index = blockIndex();
        break;
    case pbfTransducerBlock:
        element.Slot = 4;
        element.index = blockIndex();
        break;
    case pbfFunctionAIBlock:
    case pbfFunctionTOTBlock:
        element.Slot = element.BlockNumber;
        element.index = blockIndex();
        break;
    default:
        break;
    }
}

void CheckTraceFileSize(platform::runtime::DTMContext& context) noexcept {
    try {
        const std::string setting = ReadIniString(DTMIniFile(context), "TimeCritical", "TraceFileSizeInMB");
        const Variant text = Variant::String(setting);
        // Without a readable limit there is nothing to compare with; deleting the trace then would lose it at
        // every build.
        if (setting.empty() || !platform::com::IsNumeric(text)) {
            return;
        }
        const double megabytes = std::min(1000.0, std::nearbyint(platform::com::CDbl(text)));
        const int64_t limit = static_cast<int64_t>(std::max(megabytes, -1.0e12)) * 1000000;
        const std::string path = platform::os::JoinPath(context.InstallFolder(), "\\TraceInfoFile.txt");
        std::uintmax_t size = 0;
        if (!platform::os::FileExists(path) || platform::os::FileSize(path, size)) {
            return;
        }
        if (static_cast<int64_t>(size) > limit) {
            platform::os::DeleteFile(path);
        }
    } catch (...) {
        // Every failure of the size check is ignored; the build goes on.
    }
}

void CreateDataModel(platform::runtime::DTMContext& context) {
    Parameters& parameters = context.Parameters();
    clsDataModel& model = DataModelOf(parameters);
    parameters.Clear();

    blocks::units::RegisterModelBuildUnits(model.PROFIBUSProfil3Units());
    FunctionBlockCount = 3;

    CreateInternalElements(parameters);
    CheckTraceFileSize(context);

    const Variant slaveSetBytes = HexStrToByteArray(DefaultSlaveBusParamSet);
    auto busMaster = AddParameter(parameters, "~/BusMasterConfigurationPart", slaveSetBytes, vtByteArray,
                                  static_cast<int32_t>(slaveSetBytes.AsBytes().size()));
    busMaster->RequiredUserLevel = 2;
    busMaster->ElementMode = emDataSetMember;

    auto dataStatus = AddParameter(parameters, "~/DataStatus", Variant(), vtUnsigned8, 1);
    dataStatus->ElementMode = 0;
    dataStatus->StatusFlags(sfLocked);
    dataStatus->Validity(false);

    IBlockTables& tables = TablesOf(model);
    tables.CreateDeviceDirParameters(parameters);

    auto numberFb = std::dynamic_pointer_cast<clsDataElement>(
        parameters.GetElement("DEVICE_DIR/Comp_List_Dir_Entries/Number_FB"));
    if (!numberFb) {
        throw platform::com::ComError(91, {}, "CreateDataModel");
    }
    const int16_t moduleCount = platform::com::CInt(numberFb->InitialValue);
    for (int16_t i = 1; i <= moduleCount; ++i) {
        auto module = AddParameter(
            parameters, "SlaveBusParamSet_FB" + std::to_string(i),
            Variant::Integer(i == 1 ? SlaveBusParamSetModuleAI : SlaveBusParamSetModuleTOT), vtUnsigned8, 1);
        module->RequiredUserLevel = 3;
        module->ElementMode = emDataSetMember;
        module->ControlType(ctValueList);
        module->TransientValue = module->InitialValue;
    }

    auto wholeString = AddParameter(parameters, "SlaveBusParamSet_WholeString",
                                    Variant::String(ByteArrayToHexStr(slaveSetBytes)), vtString, -1);
    wholeString->RequiredUserLevel = 3;
    wholeString->ElementMode = emDataSetMember;
    wholeString->StatusFlags(sfLocked);

    tables.CreatePBParameters(0, context);
    tables.CreateManuPBParameters(0, context);
    tables.CreateTBFlowVarArParameters(1, context);
    tables.CreateManuTBParameters(1, context);

    auto aiKind = AddParameter(parameters, "~/BLOCK/1", Variant::String("AI"), vtString, -1);
    aiKind->ElementMode = 0;
    tables.CreateAIParameters(1, context);
    for (int16_t n = 2; n <= 3; ++n) {
        auto totKind =
            AddParameter(parameters, "~/BLOCK/" + std::to_string(n), Variant::String("TOT"), vtString, -1);
        totKind->ElementMode = 0;
        tables.CreateTOTParameters(n, context);
    }

    for (const auto& item : parameters.Elements()) {
        auto element = std::dynamic_pointer_cast<clsDataElement>(item);
        if (!element) {
            continue;
        }
        ProcessBlockElements(*element);
        element->StatusFlags(element->StatusFlags() & ~sfDynamic);
        const std::string number = std::to_string(element->BlockNumber);
        if ((element->BlockType == pbfFunctionAIBlock && element->Name == "FUNC/" + number + "/AI/ST_REV") ||
            (element->BlockType == pbfFunctionTOTBlock &&
             element->Name == "FUNC/" + number + "/TOT/ST_REV")) {
            element->RequiredUserLevel = 2;
        }
    }

    CreateChannels(context);
}

} // namespace datamodel
