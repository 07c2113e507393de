#include "datamodel/ChangePropagation.h"

#include "datamodel/DataModelHelpers.h"
#include "datamodel/FacadeServices.h"
#include "datamodel/IniHelpers.h"
#include "datamodel/TraceHelpers.h"
#include "datamodel/clsDataElement.h"
#include "datamodel/clsDataModel.h"
#include "platform/com/ComError.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateChannel.h"
#include "platform/runtime/ProfibusChannelParameter.h"

#include <string>

namespace datamodel {
namespace {

using platform::com::Variant;
using platform::runtime::Parameters;

std::shared_ptr<clsDataElement> RequiredElement(Parameters& parameters, const std::string& path,
                                                const char* source) {
    auto element = std::dynamic_pointer_cast<clsDataElement>(parameters.GetElement(path));
    if (!element) {
        throw platform::com::ComError(91, {}, source);
    }
    return element;
}

void CallBlockHandlers(const std::shared_ptr<clsDataElement>& element, platform::runtime::DTMContext& context,
                       Parameters& parameters, clsDataModel& model, int32_t level) {
    IBlockTables* tables = model.BlockTables();
    switch (element->BlockType) {
    case pbfDeviceDirectory:
        if (tables) {
            tables->DeviceDirParameterChanged(element, parameters);
        }
        break;
    case pbfPhysicalBlock:
        if (tables) {
            tables->PBParameterChanged(element, parameters);
            tables->ManuPBParameterChanged(element, parameters, level);
        }
        break;
    case pbfTransducerBlock:
        if (tables) {
            tables->TBFlowVarArParameterChanged(element->BlockNumber, element, context);
            tables->ManuTBParameterChanged(element->BlockNumber, element, context);
        }
        break;
    case pbfFunctionAIBlock:
        if (tables) {
            tables->AIParameterChanged(element->BlockNumber, element, context);
            tables->ManuAIParameterChanged(element->BlockNumber, element, context);
        }
        break;
    case pbfFunctionTOTBlock:
        if (tables) {
            tables->TOTParameterChanged(element->BlockNumber, element, context);
            tables->ManuTOTParameterChanged(element->BlockNumber, element, context);
        }
        break;
    default:
        if (auto* handler = model.SlaveBusParamSetHandler()) {
            handler->OnSlaveBusParamSetElementChanged(element, parameters, level);
        }
        break;
    }
}

void CopyTag(const clsDataElement& from, const std::shared_ptr<clsDataElement>& to, Parameters& parameters) {
    to->DeviceValue = from.DeviceValue;
    to->TransientValue = from.TransientValue;
    to->PersistentValue = from.PersistentValue;
    parameters.NotifyDataChanged(to, "");
}

void MirrorTag(const std::shared_ptr<clsDataElement>& element, Parameters& parameters, int32_t level) {
    if (level != 1) {
        return;
    }
    if (element->Name == "~/Tag") {
        if (!parameters.IsUpdating()) {
            CopyTag(*element, RequiredElement(parameters, "PHYS/TAG_DESC", "PropagateDataChanged"),
                    parameters);
        }
    } else if (element->Name == "PHYS/TAG_DESC") {
        CopyTag(*element, RequiredElement(parameters, "~/Tag", "PropagateDataChanged"), parameters);
    }
}

void PassRecordStatus(const std::shared_ptr<clsDataElement>& node, Parameters& parameters) {
    if (node->Name.empty() || node->Name.back() != '/') {
        return;
    }
    const int32_t commError = node->StatusFlags() & sfCommErrorMask;
    for (const auto& item : parameters.GetElements(node->Name)) {
        auto member = std::dynamic_pointer_cast<clsDataElement>(item);
        if (!member || member.get() == node.get() || (member->ElementMode & 3) == 3) {
            continue;
        }
        const int32_t old = member->StatusFlags();
        member->StatusFlags((old & ~sfCommErrorMask) | commError);
        if (member->StatusFlags() != old) {
            parameters.NotifyDataChanged(member, "");
        }
    }
}

struct UnitKind {
    Variant clsDataElement::*value;
    int16_t clsDataElement::*unit;
};

constexpr UnitKind UnitKinds[] = {
    {&clsDataElement::DeviceValue, &clsDataElement::nDeviceUnit},
    {&clsDataElement::TransientValue, &clsDataElement::nTransientUnit},
    {&clsDataElement::PersistentValue, &clsDataElement::nPersistentUnit},
};

bool IsProtected(const std::shared_ptr<platform::runtime::IPrivateChannel>& channel) {
    auto* profibus = dynamic_cast<IProfibusChannel*>(channel.get());
    if (profibus == nullptr) {
        return false;
    }
    auto parameter = profibus->ProfibusChannelParameter();
    return parameter && parameter->Protected;
}

} // namespace

void PropagateDataChanged(const std::shared_ptr<clsDataElement>& element,
                          platform::runtime::DTMContext& context, int32_t level) {
    Parameters& parameters = context.Parameters();
    clsDataModel& model = DataModelOf(parameters);
    CallBlockHandlers(element, context, parameters, model, level);
    MirrorTag(element, parameters, level);
    UpdateBlockDependencies(element, parameters, false);
    PassRecordStatus(element, parameters);
}

void UpdateBlockDependencies(const std::shared_ptr<clsDataElement>& element, Parameters& parameters,
                             bool bNoNotify) {
    IBlockTables* tables = DataModelOf(parameters).BlockTables();
    if (tables == nullptr) {
        return;
    }
    switch (element->BlockType) {
    case pbfPhysicalBlock:
        tables->UpdateManuPBDependencies(element, parameters, bNoNotify);
        break;
    case pbfTransducerBlock:
        tables->UpdateManuTBValueLists(element, parameters, bNoNotify);
        break;
    case pbfFunctionAIBlock:
        tables->AIUnitParameterChanged(element, parameters, bNoNotify);
        tables->UpdateAIUnits(element, parameters, bNoNotify);
        break;
    case pbfFunctionTOTBlock:
        tables->UpdateTOTLimitUnits(element, parameters, bNoNotify);
        break;
    default:
        break;
    }
}

void EmptyParamHook(const std::shared_ptr<clsDataElement>& /*element*/, Parameters& /*parameters*/) {}

void ValidateChannelAssignment(const std::shared_ptr<platform::runtime::IPrivateChannel>& /*channel*/,
                               platform::runtime::DTMContext& context) {
    if (ReadIniString(DTMIniFile(context), "ChannelAssignment", "ValidateChannel") != "True") {
        ChannelTraceLine("ValidateChannel", "Validation avoided by ini-file", &context);
        return;
    }
    ChannelTraceLine("ValidateChannel", "Begin", &context);
    Parameters& parameters = context.Parameters();
    bool isProtected = false;
    for (const auto& channel : parameters.Channels()) {
        if (IsProtected(channel)) {
            isProtected = true;
            break;
        }
    }
    for (int i = 1; i <= 3; ++i) {
        auto element =
            RequiredElement(parameters, "SlaveBusParamSet_FB" + std::to_string(i), "ValidateChannel");
        if (isProtected) {
            ChannelTraceLine("ValidateChannel", std::to_string(i) + "=Protected ", &context);
            element->SetStatusFlag(sfLocked);
        } else {
            ChannelTraceLine("ValidateChannel", std::to_string(i) + "=Not Protected ", &context);
            element->ClearStatusFlag(sfLocked);
        }
        parameters.NotifyDataChanged(element, "");
    }
}

void ConvertElementToUnit(clsDataModel& model, clsDataElement& element, const clsDataElement& unitElement) {
    for (const UnitKind& kind : UnitKinds) {
        const Variant& newUnitValue = unitElement.*kind.value;
        const int16_t oldUnit = element.*kind.unit;
        if (platform::com::VbEqual(Variant::Integer(oldUnit), newUnitValue).value_or(false)) {
            continue;
        }
        const int16_t newUnit = platform::com::CInt(newUnitValue);
        const Variant& value = element.*kind.value;
        Variant converted = value;
        if (oldUnit != eucUnknown && newUnit != eucUnknown && !value.IsEmpty() &&
            platform::com::IsNumeric(value) && !IsInvalidDouble(value) &&
            !model.ProcessingCompleteValidation()) {
            // Through the text form, so a Single converts from the digits it shows (1.1, not 1.10000002).
            const double number = platform::com::CDbl(Variant::String(platform::com::CStr(value)));
            const double result = model.PROFIBUSProfil3Units().CalculateUnitValue(number, oldUnit, newUnit);
            converted = Variant::Single(platform::com::CSng(Variant::Double(result)));
        }
        element.*kind.value = std::move(converted);
        element.*kind.unit = newUnit;
    }
}

} // namespace datamodel
