#include "methods/clsMethodView.h"

#include "datamodel/DataModelHelpers.h"
#include "datamodel/LanguageHelpers.h"
#include "datamodel/ShellHelpers.h"
#include "datamodel/TraceHelpers.h"
#include "datamodel/clsParamLink.h"
#include "dtm/DTMState.h"
#include "platform/com/ComError.h"
#include "platform/controls/ctlHeadline.h"
#include "platform/controls/ctlParamSite.h"
#include "platform/os/Paths.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/StdControls.h"

#include <exception>
#include <utility>

namespace methods {

namespace com = platform::com;
namespace controls = platform::controls;
namespace runtime = platform::runtime;
namespace ui = platform::ui;

namespace {

constexpr int32_t errObjectVariableNotSet = 91;
constexpr int32_t IconIntervalMs = 500;
constexpr ui::OleColor ColorBlack = 0;

views::ViewTraits MethodTraits() {
    views::ViewTraits traits;
    // The frame sets up its headline and answers changes itself: the headline before the site, and the
    // vendor text kept empty.
    traits.HasHeadline = false;
    traits.HasHelp = false;
    return traits;
}

} // namespace

clsMethodView::clsMethodView(std::string className, MethodFrameSettings settings)
    : clsViewBase(std::move(className), MethodTraits()), m_Settings(settings) {
    ConnectEvents();
}

clsMethodView::clsMethodView(std::string className, MethodFrameSettings settings, std::string_view designText,
                             const ui::KindRegistry& kinds)
    : clsViewBase(std::move(className), MethodTraits(), designText, kinds), m_Settings(settings) {
    ConnectEvents();
}

clsMethodView::~clsMethodView() = default;

void clsMethodView::ConnectEvents() {
    Get<ui::CommandButton>("cmdOk").Click.Connect([this] { cmdOk_Click(); });
    Get<ui::CommandButton>("cmdCancel").Click.Connect([this] { cmdCancel_Click(); });
    Get<ui::CommandButton>("HelpButton").Click.Connect([this] { HelpButton_Click(); });
    Get<ui::Timer>("IconTimer").Tick.Connect([this] { IconTimer_Timer(); });
}

std::shared_ptr<runtime::DTMContext> clsMethodView::Context() const {
    return GetDTMContext();
}

// ---- life cycle ------------------------------------------------------------------------------------------

bool clsMethodView::IDtmActiveXControl_Init(const std::string& invokeId, const std::string& functionCall,
                                            const std::shared_ptr<platform::fdt::IDtm>& dtm) {
    if (!clsViewBase::IDtmActiveXControl_Init(invokeId, functionCall, dtm)) {
        return false;
    }
    try {
        IDDMethod_MethodState(0);
        IDDMethod_ChangeState(0);
        return true;
    } catch (const std::exception& error) {
        datamodel::TraceLine(ClassName() + "-IDtmActiveXControl_Init", error.what(), GetDTMContext().get());
        // State 0, so the release is not refused; the view goes back to created.
        clsViewBase::IDtmActiveXControl_PrepareToRelease();
        return false;
    }
}

void clsMethodView::InitControls() {
    const auto context = GetDTMContext();
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    TraceStep("-InitControls", "", context.get());
    Get<ui::Extender>("ctlParamSite1")
        .ObjectAs<controls::ctlParamSite>()
        ->Init(context, m_InvokeId, std::make_shared<datamodel::clsParamLink>());
    Get<ui::PictureBox>("PictureBox").BorderStyle(0);
    if (context->GUIManager().IsLocked()) {
        EnableControls(false);
    }
    SetupHeadline();
    InitLanguageDependedControls(context->GUIManager().LanguageId());
    ForwardParameterSetChanged();
}

void clsMethodView::InitLanguageDependedControls(int32_t languageId) {
    const auto context = GetDTMContext();
    TraceStep("-InitLanguageDependedControls", "", context.get());
    int32_t id = languageId;
    Get<ui::Extender>("ctlParamSite1").ObjectAs<controls::ctlParamSite>()->SetLanguage(id);
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    Get<ui::CommandButton>("HelpButton").Caption(DictText("help_button_text"));
    Get<ui::CommandButton>("cmdOk").Caption(DictText("button_Ok"));
    Get<ui::CommandButton>("cmdCancel").Caption(DictText("button_Cancel"));
    Get<ui::Label>("lblProgBar").Caption(DictText("lbl_progbar"));
    auto& frame = Controls().Item(m_Settings.FrameName);
    frame.Caption(DictText(m_Settings.FrameCaptionKey));
    if (!m_Settings.FrameToolTipKey.empty()) {
        frame.ToolTipText(DictText(m_Settings.FrameToolTipKey));
    }
    if (auto* headline = Headline()) {
        headline->SetStateToolTip(4, datamodel::GetLangText(*context, "key_diagnose_failure"));
        headline->SetStateToolTip(1, datamodel::GetLangText(*context, "key_diagnose_ok"));
    }
}

bool clsMethodView::ExitControls() {
    const auto context = GetDTMContext();
    if (m_MethodState != 0) {
        ShowMessage("err_cant_terminate_method_in_process", runtime::vbOKOnly);
        TraceStep("-ExitControls", "MethodeState > 0, ReturnValue = FALSE, Method in process", context.get());
        return false;
    }
    if (auto* site = ParamSite()) {
        site->Exit();
    }
    TraceStep("-ExitControls", "MethodeState = 0, ReturnValue = TRUE", context.get());
    return true;
}

void clsMethodView::ForwardParameterChanged(const runtime::ElementPtr& element) {
    UpdateHeadlineState(element);
    clsViewBase::ForwardParameterChanged(element);
}

void clsMethodView::UserControl_Terminate() {
    if (!m_InvokeId.empty() && m_MethodState != 0) {
        // A busy view that goes away must not keep the instance's other methods locked out.
        try {
            RunningFlag(false);
        } catch (...) {
            // Best effort while the control goes away.
        }
        m_MethodState = 0;
    }
    clsViewBase::UserControl_Terminate();
}

// ---- running flag ----------------------------------------------------------------------------------------

bool clsMethodView::RunningFlag() const {
    const auto context = GetDTMContext();
    const auto state = context ? std::dynamic_pointer_cast<dtm::DTMState>(context->DTMState()) : nullptr;
    return state && state->IsMethodRunning;
}

void clsMethodView::RunningFlag(bool value) const {
    const auto context = GetDTMContext();
    if (const auto state =
            context ? std::dynamic_pointer_cast<dtm::DTMState>(context->DTMState()) : nullptr) {
        state->IsMethodRunning = value;
    }
}

bool clsMethodView::IDDMethod_SetRunningFlag() {
    if (RunningFlag()) {
        ShowMessage("unable_to_start_method", runtime::vbExclamation);
        return false;
    }
    RunningFlag(true);
    return true;
}

void clsMethodView::IDDMethod_ResetRunningFlag() {
    if (m_MethodState > 0) {
        RunningFlag(false);
    }
}

// ---- states ----------------------------------------------------------------------------------------------

void clsMethodView::IDDMethod_ChangeState(int16_t newState) {
    TraceStep("-IDDMethod_ChangeState", "NewState = " + std::to_string(newState), GetDTMContext().get());
    IDDMethod_MethodState(EnterState(newState));
}

void clsMethodView::IdleEntry(std::string_view textKey) {
    IDDMethod_ResetRunningFlag();
    TextColor(ColorBlack);
    ShowState(false, 0, DictText(textKey));
    ShowIcon(0);
    auto& picture = Get<ui::PictureBox>("PictureBox");
    picture.ToolTipText(DictText("method_icon_tooltip_state_0"));
    auto& timer = Get<ui::Timer>("IconTimer");
    timer.Enabled(false);
    timer.Interval(0);
}

bool clsMethodView::ClaimingEntry() {
    if (!IDDMethod_SetRunningFlag()) {
        return false;
    }
    Get<ui::PictureBox>("PictureBox").ToolTipText(DictText("method_icon_tooltip_state_not_0"));
    auto& timer = Get<ui::Timer>("IconTimer");
    timer.Interval(IconIntervalMs);
    timer.Enabled(true);
    return true;
}

void clsMethodView::ShowState(bool cancelEnabled, float progress, const std::string& text) {
    Get<ui::CommandButton>("cmdOk").Enabled(true);
    Get<ui::CommandButton>("cmdCancel").Enabled(cancelEnabled);
    Get<ui::ProgressBar>("ProgBar").Value(progress);
    auto& window = Controls().Item("txt_window");
    if (auto* box = dynamic_cast<ui::TextBox*>(&window)) {
        box->Text(text);
    } else {
        window.Caption(text);
    }
}

void clsMethodView::TextColor(ui::OleColor color) {
    Controls().Item("txt_window").ForeColor(color);
}

void clsMethodView::ShowIcon(int32_t number) {
    const auto context = GetDTMContext();
    const std::string folder = context ? context->InstallFolder() : platform::os::InstallFolder();
    // A missing icon file leaves the box empty rather than stopping the method.
    Get<ui::PictureBox>("PictureBox")
        .Picture(controls::LoadPictureByPath(
            platform::os::JoinPath(folder, "\\Resources\\Comm" + std::to_string(number) + ".ico")));
}

// ---- user events -----------------------------------------------------------------------------------------

void clsMethodView::cmdOk_Click() {
    TraceStep("-cmdOk_Click", "", GetDTMContext().get());
    OnOk();
}

void clsMethodView::cmdCancel_Click() {
    TraceStep("-cmdCancel_Click", "", GetDTMContext().get());
    OnCancel();
}

void clsMethodView::HelpButton_Click() {
    if (const auto context = GetDTMContext()) {
        datamodel::ShowHelp(*context, hWnd());
    }
}

void clsMethodView::IconTimer_Timer() {
    if (m_IconStep < 1 || m_IconStep > 4) {
        m_IconStep = 1;
    }
    ShowIcon(m_IconStep);
    m_IconStep = m_IconStep == 4 ? 1 : m_IconStep + 1;
}

// ---- helpers ---------------------------------------------------------------------------------------------

std::string clsMethodView::DictText(std::string_view key) const {
    const auto context = GetDTMContext();
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    return com::CStr(context->Dictionary().GetValue("keys", std::string(key), "text"));
}

void clsMethodView::ShowMessage(std::string_view key, int32_t flags) const {
    if (const auto context = GetDTMContext()) {
        context->MsgBox(DictText(key), flags);
    }
}

} // namespace methods
