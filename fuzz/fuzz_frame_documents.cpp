// Fuzz target: every document the frame hands to an instance. The first byte picks the reader, the rest is
// the document: 0 device type, 1 user, 2 function call, 3 operation phase, 4 parameter document (applied to
// the whole flowmeter model), 5 channel parameter document. A refused document must leave its reader's
// object exactly as it was; a refused parameter document must leave every element as it was.
#include "blocks/tables/FlowmeterBlockTables.h"
#include "datamodel/clsDataModel.h"
#include "platform/com/PropertyBag.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/FunctionCallHelper.h"
#include "platform/runtime/OperationPhase.h"
#include "platform/runtime/ParameterXml.h"
#include "platform/runtime/ProfibusChannelParameter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using platform::com::IdenticalValues;
using platform::com::PropertyBag;
using platform::runtime::DTMContext;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "refused document changed state: %s\n", what);
    std::abort();
}

bool SameDeviceInfo(const platform::runtime::DTMDeviceInfo& a, const platform::runtime::DTMDeviceInfo& b) {
    return a.DeviceTypeName == b.DeviceTypeName && a.Vendor == b.Vendor && a.Version == b.Version &&
           IdenticalValues(a.ManufacturerId, b.ManufacturerId) &&
           IdenticalValues(a.DeviceTypeId, b.DeviceTypeId) && a.SubDeviceType == b.SubDeviceType &&
           a.Icon == b.Icon;
}

// The model's whole stored state (value, unit, flags) plus the persistent and device values. Storing sets
// the persistent value to the transient one, so every snapshot does that first, the same way.
PropertyBag Snapshot(DTMContext& context) {
    PropertyBag bag;
    for (const auto& element : context.Parameters().Elements()) {
        const std::string name = element->IPrivateDataElement_Name();
        element->IPrivateDataElement_WriteToPropBag(bag, context);
        bag.WriteProperty(name + ".Transient", element->IPrivateDataElement_TransientValue());
        bag.WriteProperty(name + ".Persistent", element->IPrivateDataElement_PersistentValue());
        bag.WriteProperty(name + ".Device", element->IPrivateDataElement_DeviceValue());
        bag.WriteProperty(name + ".StatusFlags", element->IPrivateDataElement_StatusFlags());
    }
    return bag;
}

void ApplyParameters(const std::string& document) {
    auto context = std::make_shared<DTMContext>();
    auto model = std::make_shared<datamodel::clsDataModel>();
    model->BlockTables(blocks::tables::FlowmeterTables());
    context->Parameters().DataModel(model);
    context->Parameters().CreateModel();
    context->Parameters().InitNew();
    const PropertyBag before = Snapshot(*context);
    bool applied = false;
    try {
        applied =
            context->ParameterXml().Apply(document, *context, "", platform::runtime::pxoInternalElements);
    } catch (const platform::com::ComError&) {
        // The facade traps the runtime's errors; what matters is that nothing changed.
    }
    if (!applied && !(Snapshot(*context) == before)) {
        Fail("parameter document");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string document(reinterpret_cast<const char*>(data + 1), size - 1);
    DTMContext context;
    switch (data[0] % 6) {
    case 0: {
        platform::runtime::DTMDeviceInfo info;
        info.SubDeviceType = "kept";
        const platform::runtime::DTMDeviceInfo before = info;
        if (!info.ParseDeviceType(context, document) && !SameDeviceInfo(info, before)) {
            Fail("device type");
        }
        break;
    }
    case 1: {
        platform::runtime::User user;
        user.UserLevel = 3;
        user.UserName = "kept";
        if (!user.Config(document, context) && (user.UserLevel != 3 || user.UserName != "kept")) {
            Fail("user");
        }
        break;
    }
    case 2: {
        platform::runtime::FunctionCallHelper call;
        call.FunctionId(77);
        if (!call.Parse(document, context) && (call.FunctionId() != 77 || !call.Argument().IsEmpty())) {
            Fail("function call");
        }
        if (call.Parse(document, context)) {
            // What was read is written back in a form that reads the same.
            platform::runtime::FunctionCallHelper again;
            if (!again.Parse(call.BuildFunctionCall(context), context) ||
                again.FunctionId() != call.FunctionId()) {
                Fail("function call round trip");
            }
        }
        break;
    }
    case 3: {
        platform::runtime::OperationPhase phase;
        phase.Parse("maintenance", context);
        if (!phase.Parse(document, context) && phase.Phase() != "maintenance") {
            Fail("operation phase");
        }
        break;
    }
    case 4:
        ApplyParameters(document);
        break;
    default: {
        platform::runtime::ProfibusChannelParameter parameter;
        parameter.Name = "AI1";
        parameter.BitOffset = 40;
        const std::string before = parameter.WriteXml(context);
        if (!parameter.ReadXml(document, context) && parameter.WriteXml(context) != before) {
            Fail("channel parameter");
        }
        break;
    }
    }
    return 0;
}
