#include "views/config/ctlChannelAssign.h"

#include "datamodel/DataModelHelpers.h"
#include "datamodel/FacadeServices.h"
#include "datamodel/LanguageHelpers.h"
#include "datamodel/TraceHelpers.h"
#include "datamodel/clsDataElement.h"
#include "datamodel/clsParamLink.h"
#include "dtm/SlaveBusParamSet.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/controls/ctlHeadline.h"
#include "platform/controls/ctlParamSite.h"
#include "platform/fdt/IFdtContainer.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateChannel.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/runtime/Parameters.h"
#include "platform/runtime/ProfibusChannelParameter.h"
#include "platform/ui/StdControls.h"

#include <exception>
#include <string>
#include <vector>

namespace views {

namespace com = platform::com;
namespace runtime = platform::runtime;
namespace ui = platform::ui;

namespace {

constexpr int32_t errObjectVariableNotSet = 91;
constexpr int32_t sfLocked = 0x1;
constexpr int32_t ChannelCountTraced = 10;
constexpr const char* CRLF = "\r\n";

ViewTraits ChannelAssignTraits() {
    ViewTraits traits;
    // The headline is set up after the lock test and told a change before the parameter site, so the view
    // does both itself instead of leaving them to the common steps.
    traits.HasHeadline = false;
    // The help box is neither raised at Init nor handed out.
    traits.HasHelp = false;
    traits.HasEmbeddedViews = true;
    return traits;
}

// The device value compared with an all-zero value of its own shape: for an array one with lower bound 0,
// the value's upper bound and Empty entries (so an array starting elsewhere never matches), otherwise 0.
bool IsDiagnosisClear(const com::Variant& value) {
    if (value.IsArray()) {
        const int32_t count = value.UBound() >= 0 ? value.UBound() + 1 : 0;
        const com::Variant zero =
            com::Variant::Array(std::vector<com::Variant>(static_cast<size_t>(count)), 0);
        return datamodel::VariantsEqual(value, zero);
    }
    return datamodel::VariantsEqual(value, com::Variant(int16_t{0}));
}

// The channel's protected flag; a channel that hands out no channel parameters counts as unprotected, as
// in the facade's own channel checks.
bool IsProtected(runtime::IPrivateChannel& channel) {
    auto* profibus = dynamic_cast<datamodel::IProfibusChannel*>(&channel);
    if (!profibus) {
        return false;
    }
    const auto parameter = profibus->ProfibusChannelParameter();
    return parameter && parameter->Protected;
}

} // namespace

ctlChannelAssign::ctlChannelAssign() : clsViewBase(ClassNameText, ChannelAssignTraits()) {
    Get<ui::CommandButton>("StoreNewConfig").Click.Connect([this] { StoreNewConfig_Click(); });
}

// ---- life cycle ------------------------------------------------------------------------------------------

void ctlChannelAssign::InitControls() {
    const auto context = GetDTMContext();
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    TraceStep("-InitControls", "", context.get());
    // A link with every member at its default: the tags name the elements directly.
    Get<ui::Extender>("ctlParamSite1")
        .ObjectAs<platform::controls::ctlParamSite>()
        ->Init(context, m_InvokeId, std::make_shared<datamodel::clsParamLink>());
    if (context->GUIManager().IsLocked()) {
        EnableControls(false);
    }
    SetupHeadline();
    InitLanguageDependedControls(context->GUIManager().LanguageId());
    ForwardParameterSetChanged();
}

void ctlChannelAssign::InitLanguageDependedControls(int32_t languageId) {
    clsViewBase::InitLanguageDependedControls(languageId);
    const auto context = GetDTMContext();
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    if (auto* headline = Headline()) {
        headline->SetStateToolTip(4, datamodel::GetLangText(*context, "key_diagnose_failure"));
        headline->SetStateToolTip(1, datamodel::GetLangText(*context, "key_diagnose_ok"));
    }
}

void ctlChannelAssign::InitEmbeddedViews() {
    clsViewBase::InitEmbeddedViews();
    SetParametersForProtectedChannelsToWriteProtected();
}

void ctlChannelAssign::ForwardParameterChanged(const runtime::ElementPtr& element) {
    UpdateHeadline(element);
    clsViewBase::ForwardParameterChanged(element);
}

void ctlChannelAssign::UpdateHeadline(const runtime::ElementPtr& element) {
    auto* headline = Headline();
    if (!headline || !element) {
        return;
    }
    const std::string name = element->IPrivateDataElement_Name();
    if (name == "PHYS/DEVICE_MAN_ID") {
        headline->DeviceVendorName("");
    } else if (name == "PHYS/DIAGNOSIS") {
        const com::Variant value = element->IPrivateDataElement_DeviceValue();
        headline->DeviceState(value.IsEmpty() ? 0 : (IsDiagnosisClear(value) ? 1 : 8));
    }
}

// ---- slot locks ------------------------------------------------------------------------------------------

void ctlChannelAssign::SetParametersForProtectedChannelsToWriteProtected() {
    const auto context = GetDTMContext();
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    const std::string place =
        std::string(ClassNameText) + "-SetParametersForProtectedChannelsToWriteProtected";
    datamodel::ChannelTraceLine(place, " BEGIN ", context.get());

    runtime::Parameters& parameters = context->Parameters();
    const auto numberFB =
        std::dynamic_pointer_cast<datamodel::clsDataElement>(parameters.GetElement(dtm::NumberFBPath));
    if (!numberFB) {
        throw com::ComError(errObjectVariableNotSet, "No element \"" + std::string(dtm::NumberFBPath) + "\"",
                            ClassName());
    }
    const int16_t slots = com::CInt(numberFB->InitialValue);
    for (int16_t slot = 1; slot <= slots; ++slot) {
        const std::string path = dtm::ModuleChoicePath(slot);
        const auto element =
            std::dynamic_pointer_cast<datamodel::clsDataElement>(parameters.GetElement(path));
        if (!element) {
            throw com::ComError(errObjectVariableNotSet, "No element \"" + path + "\"", ClassName());
        }
        // The value channel of the slot decides; its status channel and the outputs lock nothing.
        const auto& channel = parameters.Channels().Item(2 * slot - 1);
        const std::string pass = " Durchlauf " + std::to_string(slot);
        if (channel && IsProtected(*channel)) {
            element->SetStatusFlag(sfLocked);
            datamodel::ChannelTraceLine(place, pass + " Status Flag Set", context.get());
        } else {
            element->ClearStatusFlag(sfLocked);
            datamodel::ChannelTraceLine(place, pass + " Status Flag Reset", context.get());
        }
        parameters.NotifyDataChanged(element, "");
    }
}

// ---- user events -----------------------------------------------------------------------------------------

void ctlChannelAssign::StoreNewConfig_Click() {
    const std::string place = std::string(ClassNameText) + "-StoreNewConfig_Click";
    const auto context = GetDTMContext();
    if (!context) {
        return;
    }
    try {
        dtm::SynchronizeChannelsWithSlaveBusParamSet(*context);
        if (const auto container = context->Container()) {
            (void)container->IFdtContainer_SaveRequest(context->SystemTag);
        }

        // Each line on its own: a channel that cannot be read leaves out its line, not the trace.
        runtime::ChannelCollection& channels = context->Parameters().Channels();
        std::string text;
        for (int32_t i = 1; i <= ChannelCountTraced; ++i) {
            const std::string head = std::string(CRLF) + "Kanal " + std::to_string(i) + ": ";
            try {
                auto* profibus = dynamic_cast<datamodel::IProfibusChannel*>(channels.Item(i).get());
                const auto parameter = profibus ? profibus->ProfibusChannelParameter() : nullptr;
                if (parameter) {
                    text += head + (parameter->Protected ? "Protected" : "Not Protected");
                }
            } catch (const std::exception&) {
            }
            try {
                const auto& channel = channels.Item(i);
                if (channel) {
                    text += head + (channel->IPrivateChannel_Active() ? "Active" : "Not Active");
                }
            } catch (const std::exception&) {
            }
        }
        datamodel::TraceLine(place, text, context.get());
    } catch (const std::exception& error) {
        // An event of the frame's window: nothing may escape into it, and the view shows no messages.
        datamodel::TraceLine(place, error.what(), context.get());
    }
}

} // namespace views
