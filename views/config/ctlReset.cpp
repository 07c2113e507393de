#include "views/config/ctlReset.h"

#include "blocks/tables/DataModel_P3_FB_TOT.h"
#include "datamodel/DeviceCommands.h"
#include "datamodel/LanguageHelpers.h"
#include "datamodel/ProjectHelpers.h"
#include "datamodel/clsDataElement.h"
#include "platform/com/ComError.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/runtime/TransactionGroup.h"
#include "platform/ui/StdControls.h"

#include <array>
#include <functional>
#include <string_view>

namespace views {

namespace com = platform::com;
namespace runtime = platform::runtime;
namespace ui = platform::ui;

namespace {

constexpr int32_t errObjectVariableNotSet = 91;
// Yes/No with the question icon, Yes the default button.
constexpr int32_t YesNoQuestion = runtime::vbYesNo | runtime::vbQuestion;             // 36
constexpr int32_t YesNoQuestionDefaultNo = YesNoQuestion | runtime::vbDefaultButton2; // 292
constexpr int32_t ErrorFlagsMask = 0xFF0000;
constexpr int32_t MarkedForReadFlag = 16;
constexpr int16_t DefaultBusAddress = 126;

constexpr std::array<std::string_view, 5> UploadElements = {"PHYS/DIAGNOSIS", "PHYS/DIAGNOSIS_EXTENSION",
                                                            "PHYS/FACTORY_RESET", "FUNC/2/TOT/PRESET_TOT",
                                                            "FUNC/3/TOT/PRESET_TOT"};

ViewTraits ResetTraits() {
    ViewTraits traits;
    traits.LinkOnlineMode = true;
    return traits;
}

runtime::ElementPtr RequiredElement(runtime::DTMContext& context, std::string_view path) {
    auto element = context.Parameters().GetElement(path);
    if (!element) {
        throw com::ComError(errObjectVariableNotSet, "No element \"" + std::string(path) + "\"",
                            ctlReset::ClassNameText);
    }
    return element;
}

std::string EnumTextOf(const runtime::ElementPtr& element) {
    const auto dataElement = std::dynamic_pointer_cast<datamodel::clsDataElement>(element);
    return dataElement ? datamodel::GetEnumText(*dataElement) : std::string{};
}

} // namespace

ctlReset::ctlReset() : clsViewBase(ClassNameText, ResetTraits()) {
    Get<ui::CommandButton>("cmdFactoryReset").Click.Connect([this] { cmdFactoryReset_Click(); });
    Get<ui::CommandButton>("cmdWarmStart").Click.Connect([this] { cmdWarmStart_Click(); });
    Get<ui::CommandButton>("cmdAddrReset").Click.Connect([this] { cmdAddrReset_Click(); });
    for (int16_t i = 0; i <= 1; ++i) {
        Get<ui::CommandButton>("cmdStartTOT", i).Click.Connect([this, i] { cmdStartTOT_Click(i); });
        Get<ui::CommandButton>("cmdPresetTOT", i).Click.Connect([this, i] { cmdPresetTOT_Click(i); });
        Get<ui::CommandButton>("cmdResetTOT", i).Click.Connect([this, i] { cmdResetTOT_Click(i); });
    }
}

std::shared_ptr<runtime::DTMContext> ctlReset::RequiredContext() const {
    auto context = GetDTMContext();
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    return context;
}

std::shared_ptr<runtime::IPrivateProcess> ctlReset::Self() {
    return std::dynamic_pointer_cast<runtime::IPrivateProcess>(shared_from_this());
}

// ---- life cycle ------------------------------------------------------------------------------------------

void ctlReset::InitControls() {
    clsViewBase::InitControls();
    const auto context = RequiredContext();
    m_TransGrp = runtime::NewTransGrp();
    m_TransGrp->Init(*context);
    m_ResetAddrInDTM = false;
    // The user-level rule holds from the start, also when the views are not locked.
    EnableControls(!context->GUIManager().IsLocked());
}

bool ctlReset::ExitControls() {
    clsViewBase::ExitControls();
    if (m_TransGrp) {
        m_TransGrp->Exit();
    }
    return true;
}

void ctlReset::EnableControls(bool bEnable) {
    clsViewBase::EnableControls(bEnable);
    const auto context = GetDTMContext();
    const bool allowed = bEnable && context && context->User().UserLevel >= 2;
    Get<ui::CommandButton>("cmdFactoryReset").Enabled(allowed);
    Get<ui::CommandButton>("cmdWarmStart").Enabled(allowed);
    Get<ui::CommandButton>("cmdAddrReset").Enabled(allowed);
    for (int16_t i = 0; i <= 1; ++i) {
        Get<ui::CommandButton>("cmdResetTOT", i).Enabled(allowed);
        Get<ui::CommandButton>("cmdPresetTOT", i).Enabled(allowed);
        Get<ui::CommandButton>("cmdStartTOT", i).Enabled(allowed);
    }
}

// ---- physical block commands ------------------------------------------------------------------------------

bool ctlReset::RunFactoryResetCommand(int16_t code) {
    const auto context = RequiredContext();
    RequiredElement(*context, "PHYS/FACTORY_RESET")->IPrivateDataElement_TransientValue(com::Variant(code));
    if (!m_TransGrp) {
        throw com::ComError(errObjectVariableNotSet, "No transaction group", ClassName());
    }
    // A run is started by this click only when the group was idle before and runs afterwards; a refused
    // question, a busy group or a failed start leave it as it was.
    const bool wasBusy = m_TransGrp->Busy() != 0;
    datamodel::ExecuteFactoryResetCommand(Self(), *context, *m_TransGrp);
    return !wasBusy && m_TransGrp->Busy() != 0;
}

void ctlReset::cmdFactoryReset_Click() {
    TraceStep("-cmdFactoryReset_Click", "", GetDTMContext().get());
    if (RunFactoryResetCommand(FactoryResetCode)) {
        // A mark left from an earlier address question must not move the addresses after this command.
        m_ResetAddrInDTM = false;
    }
}

void ctlReset::cmdWarmStart_Click() {
    TraceStep("-cmdWarmStart_Click", "", GetDTMContext().get());
    if (RunFactoryResetCommand(WarmStartCode)) {
        m_ResetAddrInDTM = false;
    }
}

void ctlReset::cmdAddrReset_Click() {
    const auto context = RequiredContext();
    TraceStep("-cmdAddrReset_Click", "", context.get());
    RequiredElement(*context, "PHYS/FACTORY_RESET")
        ->IPrivateDataElement_TransientValue(com::Variant(AddressResetCode));
    const com::Variant question = context->Dictionary().GetValue("keys", "MsgStrResetAddrInDTM", "text");
    const com::Variant title = context->Dictionary().GetValue("keys", "MsgTitleResetAddrInDTM", "text");
    const bool followDevice =
        context->MsgBox(question.IsEmpty() ? std::string{} : question.AsString(), YesNoQuestion,
                        title.IsEmpty() ? std::string{} : title.AsString()) == runtime::vbYes;
    // The command runs whatever the answer; the answer only decides whether the instance's own address
    // follows the device. It is kept for the run it was given for, and only when that run started.
    if (RunFactoryResetCommand(AddressResetCode)) {
        m_ResetAddrInDTM = followDevice;
    }
}

// ---- totalizer commands -----------------------------------------------------------------------------------

void ctlReset::SetTotalizerCommand(std::string_view step, int16_t index, int16_t code) {
    const auto context = RequiredContext();
    TraceStep(step, "", context.get());
    const auto blockNumber = static_cast<int16_t>(index + 2);
    const std::string prefix = blocks::tables::GetTOTBlockPathPrefix(blockNumber);
    RequiredElement(*context, prefix + "SET_TOT")->IPrivateDataElement_TransientValue(com::Variant(code));
    ResetTotalizer(blockNumber);
}

void ctlReset::cmdStartTOT_Click(int16_t index) {
    SetTotalizerCommand("-cmdStartTOT_Click", index, TotalizeCode);
}

void ctlReset::cmdPresetTOT_Click(int16_t index) {
    SetTotalizerCommand("-cmdPresetTOT_Click", index, PresetTotalizerCode);
}

void ctlReset::cmdResetTOT_Click(int16_t index) {
    SetTotalizerCommand("-cmdResetTOT_Click", index, ResetTotalizerCode);
}

void ctlReset::ResetTotalizer(int16_t blockNumber) {
    const auto context = RequiredContext();
    TraceStep("-ResetTotalizer", "", context.get());
    const std::string prefix = blocks::tables::GetTOTBlockPathPrefix(blockNumber);
    const auto command = RequiredElement(*context, prefix + "SET_TOT");
    const std::string question =
        datamodel::GetLangText(*context, "acknowledge_execute_action", com::Variant(EnumTextOf(command)));
    if (context->MsgBox(question, YesNoQuestionDefaultNo) != runtime::vbYes) {
        return;
    }
    if (!m_TransGrp) {
        throw com::ComError(errObjectVariableNotSet, "No transaction group", ClassName());
    }
    if (m_TransGrp->Busy() != 0) {
        return;
    }
    if (m_TransGrp->OpenConnection() == 0) {
        TraceStep("-ResetTotalizer", "OpenConnection successful", context.get());
        m_TransGrp->AddRequest(command, true);
        m_TransGrp->AddRequest(RequiredElement(*context, prefix + "PRESET_TOT"), false);
    }
    // A group that is still connecting has started too (its requests wait for the connection); only a
    // start that failed is reported.
    const int32_t result = m_TransGrp->Start(Self(), true, true);
    if (result != runtime::crOk && result != runtime::crPending) {
        m_TransGrp->Close();
        context->MsgBox(datamodel::GetLangText(*context, "error_at_write_status"), runtime::vbOKOnly);
        TraceStep("-ResetTotalizer", "Error at write status", context.get());
        return;
    }
    // A totalizer command never moves the addresses.
    m_ResetAddrInDTM = false;
}

// ---- completion and upload --------------------------------------------------------------------------------

void ctlReset::IPrivateProcess_OnProcessProgress(const std::string& invokeId, const com::Variant& progress) {
    (void)invokeId;
    (void)progress;
}

void ctlReset::IPrivateProcess_OnProcessFinished(const std::string& invokeId, const com::Variant& result) {
    (void)result;
    const auto context = GetDTMContext();
    TraceStep("-IPrivateProcess_OnProcessFinished", "", context.get());
    if (!context || !m_TransGrp || !m_TransGrp->IsOwnInvokeId(invokeId)) {
        return;
    }
    // The mark belongs to the run that has just ended: it is used now or never.
    const bool followDevice = m_ResetAddrInDTM;
    m_ResetAddrInDTM = false;
    for (const runtime::ElementPtr& element : context->CommManager().GetProcessedElements(invokeId)) {
        if (!element || element->IPrivateDataElement_Name() != "PHYS/FACTORY_RESET") {
            continue;
        }
        if ((element->IPrivateDataElement_StatusFlags() & ErrorFlagsMask) != 0 || !followDevice) {
            continue;
        }
        for (const char* path : {"~/Address", "~/NewAddress"}) {
            const auto address = RequiredElement(*context, path);
            const com::Variant value(DefaultBusAddress);
            address->IPrivateDataElement_TransientValue(value);
            address->IPrivateDataElement_DeviceValue(value);
            address->IPrivateDataElement_PersistentValue(value);
            context->Parameters().NotifyDataChanged(address, "");
        }
    }
}

bool ctlReset::IPrivateGUIReadWriteSaveLoad_ReadParameter() {
    const auto context = RequiredContext();
    TraceStep("-IPrivateGUIReadWriteSaveLoad_ReadParameter", "", context.get());
    for (std::string_view path : UploadElements) {
        const auto element =
            std::dynamic_pointer_cast<datamodel::clsDataElement>(RequiredElement(*context, path));
        if (element) {
            element->SetStatusFlag(MarkedForReadFlag);
        }
    }
    if (!context->OnlineParameter().StartTransfer(datamodel::NewGuidString(com::Variant::Boolean(false)), "",
                                                  false, MarkedForReadFlag, 0, 0, Self())) {
        TraceStep("-IPrivateGUIReadWriteSaveLoad_ReadParameter", "Cannot start param upload", context.get());
        context->MsgBox(context->GetText("cannot_start_param_upload"), runtime::vbOKOnly);
    }
    return false;
}

// ---- registration -----------------------------------------------------------------------------------------

void RegisterResetView(com::ClassRegistry& classes, ui::KindRegistry& kinds) {
    const std::string name = ctlReset::ClassNameText;
    const std::function<ui::UserControlPtr()> factory = [] { return std::make_shared<ctlReset>(); };
    kinds.Register(ui::UserControlKind(name, factory, {}, std::string(com::ProgIdPrefix) + name));
    classes.Register(name, [] { return std::make_shared<ctlReset>(); });
}

} // namespace views
