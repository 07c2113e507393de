#include "views/config/ctlAddress.h"

#include "datamodel/DeviceCommands.h"
#include "datamodel/FacadeServices.h"
#include "datamodel/IniHelpers.h"
#include "platform/com/ComError.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateChannel.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/runtime/ProfibusChannelParameter.h"
#include "platform/runtime/TransactionGroup.h"
#include "platform/ui/StdControls.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string_view>

namespace views {

namespace com = platform::com;
namespace runtime = platform::runtime;
namespace ui = platform::ui;

namespace {

constexpr int32_t errObjectVariableNotSet = 91;
constexpr int32_t LockedFlag = 1;
constexpr int32_t ErrorFlagsMask = 0xFF0000;
constexpr int16_t DefaultBusAddress = 126;
// The input channels AI1, AI1_ST, TOT2, TOT2_ST, TOT3 and TOT3_ST, in the order of their creation.
constexpr int32_t InputChannelCount = 6;

ViewTraits AddressTraits() {
    ViewTraits traits;
    traits.LinkOnlineMode = true;
    return traits;
}

runtime::ElementPtr RequiredElement(runtime::DTMContext& context, std::string_view path) {
    auto element = context.Parameters().GetElement(path);
    if (!element) {
        throw com::ComError(errObjectVariableNotSet, "No element \"" + std::string(path) + "\"",
                            ctlAddress::ClassNameText);
    }
    return element;
}

void SetLocked(const runtime::ElementPtr& element, bool locked) {
    const int32_t flags = element->IPrivateDataElement_StatusFlags();
    element->IPrivateDataElement_StatusFlags(locked ? flags | LockedFlag : flags & ~LockedFlag);
}

// The persistent value, or the transient one while nothing was stored.
com::Variant RememberedValue(const runtime::ElementPtr& element) {
    const com::Variant persistent = element->IPrivateDataElement_PersistentValue();
    return persistent.IsEmpty() ? element->IPrivateDataElement_TransientValue() : persistent;
}

bool IsWordTrue(std::string value) {
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return value == "TRUE";
}

// Runs one step of a sequence whose steps are independent: a failing step is skipped.
void SkipOnFailure(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception&) {
        // The next step runs regardless.
    }
}

} // namespace

ctlAddress::ctlAddress() : clsViewBase(ClassNameText, AddressTraits()) {
    Get<ui::CommandButton>("cmdChange").Click.Connect([this] { cmdChange_Click(); });
    Get<ui::CommandButton>("cmdCancel").Click.Connect([this] { cmdCancel_Click(); });
    Get<ui::CommandButton>("cmdAddrReset").Click.Connect([this] { cmdAddrReset_Click(); });
}

std::shared_ptr<runtime::DTMContext> ctlAddress::RequiredContext() const {
    auto context = GetDTMContext();
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    return context;
}

// ---- life cycle ------------------------------------------------------------------------------------------

void ctlAddress::InitControls() {
    clsViewBase::InitControls();
    const auto context = RequiredContext();
    m_TransGrp = runtime::NewTransGrp();
    m_TransGrp->Init(*context);
    // The lock of the addresses and the buttons are decided once, when the page starts.
    UpdateAddressLock();
    ApplyAddressSettingIni();
}

bool ctlAddress::ExitControls() {
    clsViewBase::ExitControls();
    if (m_TransGrp) {
        m_TransGrp->Exit();
    }
    return true;
}

void ctlAddress::UpdateAddressLock() {
    const auto context = RequiredContext();
    auto& parameters = context->Parameters();
    const auto newAddress = RequiredElement(*context, "~/NewAddress");
    const auto address = RequiredElement(*context, "~/Address");
    bool anyProtected = false;
    const int32_t count = std::min(InputChannelCount, parameters.Channels().Count());
    for (int32_t i = 1; i <= count; ++i) {
        const auto channel =
            std::dynamic_pointer_cast<datamodel::IProfibusChannel>(parameters.Channels().Item(i));
        const auto channelParameter = channel ? channel->ProfibusChannelParameter() : nullptr;
        if (channelParameter && channelParameter->Protected) {
            anyProtected = true;
        }
        SetLocked(newAddress, anyProtected);
        SetLocked(address, anyProtected);
    }
    parameters.NotifyDataChanged(newAddress, "");
    parameters.NotifyDataChanged(address, "");
}

void ctlAddress::ApplyAddressSettingIni() {
    const auto context = RequiredContext();
    const std::string iniFile = datamodel::DTMIniFile(*context);
    runtime::ElementPtr newAddress;
    runtime::ElementPtr address;
    SkipOnFailure([&] {
        newAddress = RequiredElement(*context, "~/NewAddress");
        address = RequiredElement(*context, "~/Address");
    });
    bool enabled = false;
    SkipOnFailure(
        [&] { enabled = IsWordTrue(datamodel::ReadIniString(iniFile, "Advanced", "EnableAddressSetting")); });
    SkipOnFailure([&] {
        if (newAddress && address) {
            SetLocked(newAddress, !enabled);
            SetLocked(address, !enabled);
        }
    });
    SkipOnFailure([&] {
        const bool buttons = enabled && context->User().UserLevel >= 2;
        for (const char* name : {"cmdAddrReset", "cmdCancel", "cmdChange"}) {
            Get<ui::CommandButton>(name).Enabled(buttons);
        }
    });
    if (newAddress) {
        context->Parameters().NotifyDataChanged(newAddress, "");
    }
    if (address) {
        context->Parameters().NotifyDataChanged(address, "");
    }
}

void ctlAddress::ForwardValidateParameters() {
    clsViewBase::ForwardValidateParameters();
    const auto context = RequiredContext();
    m_SavedAddress = RememberedValue(RequiredElement(*context, "~/Address"));
    m_SavedNewAddress = RememberedValue(RequiredElement(*context, "~/NewAddress"));
}

// ---- buttons ----------------------------------------------------------------------------------------------

void ctlAddress::cmdChange_Click() {
    const auto context = RequiredContext();
    const auto address = RequiredElement(*context, "~/Address");
    address->IPrivateDataElement_TransientValue(
        RequiredElement(*context, "~/NewAddress")->IPrivateDataElement_TransientValue());
    context->Parameters().NotifyDataChanged(address, "");
    TraceStep("-cmdChange_Click", "", context.get());
}

void ctlAddress::cmdCancel_Click() {
    const auto context = RequiredContext();
    TraceStep("-cmdCancel_Click", "", context.get());
    // Before the page has remembered anything there is nothing to restore: an Empty value would wipe the
    // address out.
    const std::pair<const char*, const com::Variant*> restores[] = {{"~/NewAddress", &m_SavedNewAddress},
                                                                    {"~/Address", &m_SavedAddress}};
    for (const auto& [path, saved] : restores) {
        if (saved->IsEmpty()) {
            continue;
        }
        const auto element = RequiredElement(*context, path);
        element->IPrivateDataElement_TransientValue(*saved);
        context->Parameters().NotifyDataChanged(element, "");
    }
}

void ctlAddress::cmdAddrReset_Click() {
    const auto context = RequiredContext();
    RequiredElement(*context, "PHYS/FACTORY_RESET")
        ->IPrivateDataElement_TransientValue(com::Variant(AddressResetCode));
    if (!m_TransGrp) {
        throw com::ComError(errObjectVariableNotSet, "No transaction group", ClassName());
    }
    datamodel::ExecuteFactoryResetCommand(
        std::dynamic_pointer_cast<runtime::IPrivateProcess>(shared_from_this()), *context, *m_TransGrp);
    TraceStep("-cmdAddrReset_Click", "", context.get());
}

// ---- completion -------------------------------------------------------------------------------------------

void ctlAddress::IPrivateProcess_OnProcessProgress(const std::string& invokeId,
                                                   const com::Variant& progress) {
    (void)invokeId;
    (void)progress;
}

void ctlAddress::IPrivateProcess_OnProcessFinished(const std::string& invokeId, const com::Variant& result) {
    (void)result;
    const auto context = GetDTMContext();
    TraceStep("-IPrivateProcess_OnProcessFinished", "Beginning", context.get());
    if (!context || !m_TransGrp || !m_TransGrp->IsOwnInvokeId(invokeId)) {
        return;
    }
    for (const runtime::ElementPtr& element : context->CommManager().GetProcessedElements(invokeId)) {
        if (!element || element->IPrivateDataElement_Name() != "PHYS/FACTORY_RESET" ||
            (element->IPrivateDataElement_StatusFlags() & ErrorFlagsMask) != 0) {
            continue;
        }
        const std::pair<const char*, com::Variant*> targets[] = {{"~/Address", &m_SavedAddress},
                                                                 {"~/NewAddress", &m_SavedNewAddress}};
        for (const auto& [path, saved] : targets) {
            const auto target = RequiredElement(*context, path);
            const com::Variant value(DefaultBusAddress);
            target->IPrivateDataElement_TransientValue(value);
            target->IPrivateDataElement_DeviceValue(value);
            target->IPrivateDataElement_PersistentValue(value);
            *saved = value;
            context->Parameters().NotifyDataChanged(target, "");
        }
    }
}

// ---- registration -----------------------------------------------------------------------------------------

void RegisterAddressView(com::ClassRegistry& classes, ui::KindRegistry& kinds) {
    const std::string name = ctlAddress::ClassNameText;
    const std::function<ui::UserControlPtr()> factory = [] { return std::make_shared<ctlAddress>(); };
    kinds.Register(ui::UserControlKind(name, factory, {}, std::string(com::ProgIdPrefix) + name));
    classes.Register(name, [] { return std::make_shared<ctlAddress>(); });
}

} // namespace views
