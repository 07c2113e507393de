#include "views/framework/ctl_TR_Monitor.h"

#include "datamodel/DataModelHelpers.h"
#include "datamodel/LanguageHelpers.h"
#include "datamodel/ProjectHelpers.h"
#include "datamodel/clsParamLink.h"
#include "dtm/DTMState.h"
#include "platform/com/ComError.h"
#include "platform/controls/ctlHeadline.h"
#include "platform/controls/ctlParamSite.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/ui/StdControls.h"

#include <functional>
#include <utility>

namespace views {

namespace com = platform::com;
namespace runtime = platform::runtime;
namespace ui = platform::ui;

enum class ctl_TR_Monitor::ResponseKind : uint8_t {
    Connect,
    Disconnect,
    Read,
    Write,
    Abort,
    CommunicationError,
};

namespace {

constexpr int32_t errObjectVariableNotSet = 91;

struct ResponseKindRow {
    ctl_TR_Monitor::ResponseKind kind;
    std::string_view nodePath;
    std::string_view checkBox;
};

// The kinds in the order they are tried: the first one present and ticked is the one shown.
constexpr ResponseKindRow ResponseKinds[] = {
    {ctl_TR_Monitor::ResponseKind::Connect, "FDT/ConnectResponse", "chkDisplayConnectResponse"},
    {ctl_TR_Monitor::ResponseKind::Disconnect, "FDT/DisconnectResponse", "chkDisplayDisconnectResponse"},
    {ctl_TR_Monitor::ResponseKind::Read, "FDT/ReadResponse", "chkDisplayReadResponse"},
    {ctl_TR_Monitor::ResponseKind::Write, "FDT/WriteResponse", "chkDisplayWriteResponse"},
    {ctl_TR_Monitor::ResponseKind::Abort, "FDT/Abort", "chkDisplayAbort"},
    {ctl_TR_Monitor::ResponseKind::CommunicationError, "FDT/fdt:CommunicationError", "chkDisplayComErr"},
};

constexpr std::string_view CommunicationDataPath = "FDT/ReadResponse/fdt:CommunicationData";

// The captions and their dictionary keys: the controls' own names, without the view prefix the other views
// use, and the clear button under a key of its own.
constexpr std::pair<std::string_view, std::string_view> CaptionKeys[] = {
    {"cmdClearAll", "button_TR_clear"},
    {"chkDisplayAll", "chkDisplayAll"},
    {"chkDisplayAbort", "chkDisplayAbort"},
    {"chkDisplayComErr", "chkDisplayComErr"},
    {"chkDisplayConnectResponse", "chkDisplayConnectResponse"},
    {"chkDisplayDisconnectResponse", "chkDisplayDisconnectResponse"},
    {"chkDisplayReadResponse", "chkDisplayReadResponse"},
    {"chkDisplayWriteResponse", "chkDisplayWriteResponse"},
};

// The boxes that "all" ticks and clears: the six filters and itself.
constexpr std::string_view AllCheckBoxes[] = {"chkDisplayAll",
                                              "chkDisplayAbort",
                                              "chkDisplayComErr",
                                              "chkDisplayConnectResponse",
                                              "chkDisplayDisconnectResponse",
                                              "chkDisplayReadResponse",
                                              "chkDisplayWriteResponse"};

ViewTraits MonitorTraits() {
    ViewTraits traits;
    // The headline is set up after the lock test and told a change before the parameter site, so this view
    // does both itself instead of leaving them to the common steps.
    traits.HasHeadline = false;
    traits.HasHelp = false;
    traits.HasEmbeddedViews = true;
    return traits;
}

std::shared_ptr<dtm::DTMState> StateOf(const runtime::DTMContext& context) {
    return std::dynamic_pointer_cast<dtm::DTMState>(context.DTMState());
}

} // namespace

ctl_TR_Monitor::ctl_TR_Monitor() : clsViewBase(ClassNameText, MonitorTraits()) {
    CheckBox("chkDisplayAll").Click.Connect([this] { chkDisplayAll_Click(); });
    Get<ui::CommandButton>("cmdClearAll").Click.Connect([this] { cmdClearAll_Click(); });
}

const std::string& ctl_TR_Monitor::ResponseText() const {
    return ResponseBox().Text();
}

ui::CheckBox& ctl_TR_Monitor::CheckBox(std::string_view name) const {
    return Get<ui::CheckBox>(name);
}

ui::TextBox& ctl_TR_Monitor::ResponseBox() const {
    return Get<ui::TextBox>("txt_TransResps");
}

// ---- life cycle ------------------------------------------------------------------------------------------

void ctl_TR_Monitor::InitControls() {
    const auto context = GetDTMContext();
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    // From here on the facade routes the responses to this view (Init has just registered it).
    if (auto state = StateOf(*context)) {
        state->MonitorInvokeID = m_InvokeId;
    }

    TraceStep("-InitControls", "", context.get());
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

void ctl_TR_Monitor::InitLanguageDependedControls(int32_t languageId) {
    const auto context = GetDTMContext();
    TraceStep("-InitLanguageDependedControls", "", context.get());
    int32_t id = languageId;
    Get<ui::Extender>("ctlParamSite1").ObjectAs<platform::controls::ctlParamSite>()->SetLanguage(id);
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    if (auto* headline = Headline()) {
        headline->SetStateToolTip(4, datamodel::GetLangText(*context, "key_diagnose_failure"));
        headline->SetStateToolTip(1, datamodel::GetLangText(*context, "key_diagnose_ok"));
    }
    for (const auto& [control, key] : CaptionKeys) {
        const com::Variant text = context->Dictionary().GetValue("keys", std::string(key), "text");
        // A key the dictionary lacks keeps the design caption, as everywhere else in the views.
        if (!text.IsEmpty()) {
            Controls().Item(control).Caption(com::CStr(text));
        }
    }
}

void ctl_TR_Monitor::ForwardParameterChanged(const runtime::ElementPtr& element) {
    UpdateHeadline(element);
    clsViewBase::ForwardParameterChanged(element);
}

void ctl_TR_Monitor::UpdateHeadline(const runtime::ElementPtr& element) {
    UpdateHeadlineState(element);
}

bool ctl_TR_Monitor::IDtmActiveXControl_PrepareToRelease() {
    // The base forgets the DTM on success, so the context is taken before.
    const auto context = GetDTMContext();
    const std::string invokeId = m_InvokeId;
    const bool released = clsViewBase::IDtmActiveXControl_PrepareToRelease();
    if (released && !invokeId.empty() && m_InvokeId.empty() && context) {
        if (auto state = StateOf(*context);
            state && datamodel::IsSameInvokeId(state->MonitorInvokeID, invokeId)) {
            state->MonitorInvokeID.clear();
        }
    }
    return released;
}

void ctl_TR_Monitor::UserControl_Terminate() {
    const auto context = GetDTMContext();
    const std::string invokeId = m_InvokeId;
    clsViewBase::UserControl_Terminate();
    if (invokeId.empty() || !context) {
        return;
    }
    try {
        if (auto state = StateOf(*context);
            state && datamodel::IsSameInvokeId(state->MonitorInvokeID, invokeId)) {
            state->MonitorInvokeID.clear();
        }
    } catch (...) {
        // Best effort while the control goes away, as the unregistering before it.
    }
}

// ---- responses
// ---------------------------------------------------------------------------------------------

std::string ctl_TR_Monitor::Attribute(std::string_view name) const {
    return m_ResponseNode ? m_ResponseNode.GetAttribute(name).value_or(std::string()) : std::string();
}

std::string ctl_TR_Monitor::BuildLine(ResponseKind kind) {
    switch (kind) {
    case ResponseKind::Connect:
        return "ConnResp  api=" + Attribute("api") + "  busaddress=" + Attribute("busAddress") +
               "  errcode=" + Attribute("errorCode");
    case ResponseKind::Disconnect:
        return "DiscResp  api=" + Attribute("api") + "  busaddress=" + Attribute("busAddress") +
               "  errcode=" + Attribute("errorCode");
    case ResponseKind::Read: {
        std::string line = "ReadResp  slot=" + Attribute("slot") + "  index=" + Attribute("index") +
                           "  errcode=" + Attribute("errorCode");
        m_ResponseNode = m_ResponseDoc.SelectSingleNode(CommunicationDataPath);
        return line + "  Bytes=" + Attribute("byteArray");
    }
    case ResponseKind::Write:
        return "WritResp  slot=" + Attribute("slot") + "  index=" + Attribute("index") +
               "  errcode=" + Attribute("errorCode");
    case ResponseKind::Abort:
        return "--Abort--";
    case ResponseKind::CommunicationError:
        return "CommErr   commError=" + Attribute("communicationError") + "  tag=" + Attribute("tag") +
               "  errcode=" + Attribute("errorCode") + "  descriptor=" + Attribute("descriptor");
    }
    return {};
}

void ctl_TR_Monitor::DisplayTransactionResponse(const std::string& response) {
    std::string line;
    const auto context = GetDTMContext();
    // Before Init there is no context; the document is then parsed by the same rules (no DTD) directly.
    const bool loaded =
        context ? context->XmlHelper().LoadXml(m_ResponseDoc, response) : m_ResponseDoc.LoadXml(response);
    if (!loaded) {
        return;
    }
    for (const ResponseKindRow& row : ResponseKinds) {
        m_ResponseNode = m_ResponseDoc.SelectSingleNode(row.nodePath);
        if (m_ResponseNode && CheckBox(row.checkBox).Value() == ui::vbChecked) {
            line = BuildLine(row.kind);
            break;
        }
    }
    if (!line.empty()) {
        auto& box = ResponseBox();
        box.Text(box.Text() + line + "\r\n");
    }
}

// ---- user events
// -------------------------------------------------------------------------------------------

void ctl_TR_Monitor::chkDisplayAll_Click() {
    // Setting a box runs its click handling only when the value changes, so ticking "all" itself again from
    // here does not recurse.
    const int16_t value =
        CheckBox("chkDisplayAll").Value() == ui::vbChecked ? ui::vbChecked : ui::vbUnchecked;
    for (std::string_view name : AllCheckBoxes) {
        CheckBox(name).Value(value);
    }
}

void ctl_TR_Monitor::cmdClearAll_Click() {
    ResponseBox().Text("");
}

// ---- registration
// ------------------------------------------------------------------------------------------

void RegisterMonitorView(com::ClassRegistry& classes, ui::KindRegistry& kinds) {
    const std::string name = ctl_TR_Monitor::ClassNameText;
    const std::function<ui::UserControlPtr()> factory = [] { return std::make_shared<ctl_TR_Monitor>(); };
    kinds.Register(ui::UserControlKind(name, factory, {}, std::string(com::ProgIdPrefix) + name));
    classes.Register(name, [] { return std::make_shared<ctl_TR_Monitor>(); });
}

} // namespace views
