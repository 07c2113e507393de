#include "datamodel/clsParamLink.h"

#include "datamodel/ChangePropagation.h"
#include "datamodel/DataElementTypes.h"
#include "datamodel/DataModelHelpers.h"
#include "datamodel/ParamStatusIcons.h"
#include "datamodel/ProjectHelpers.h"
#include "datamodel/clsDataElement.h"
#include "datamodel/clsDataModel.h"
#include "platform/com/ComError.h"
#include "platform/controls/ctlParamHelp.h"
#include "platform/controls/ctlParameter.h"
#include "platform/os/VbString.h"
#include "platform/runtime/DTMContext.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/UserControl.h"

#include <exception>

namespace datamodel {

using platform::com::ComError;
using platform::com::Variant;
using platform::controls::ctlParameter;
namespace ui = platform::ui;
namespace runtime = platform::runtime;

namespace {

constexpr const char* WriteLockingPath = "PHYS/WRITE_LOCKING";
// What the user's typing clears before the input is checked: communication and other errors, "needed".
constexpr int32_t EditClearMask = sfCommErrorMask | sfTransErrorMask | sfRuntime;
constexpr int32_t StartEditClearMask = sfRuntime;
constexpr int32_t TransferRunningMask = 3;
constexpr int32_t MaxDescriptionLength = 70;
constexpr int32_t ShortDescriptionLength = 66;
// Yes/No, question mark, No as default.
constexpr int32_t ConfirmCommandButtons = runtime::vbYesNo | runtime::vbQuestion | runtime::vbDefaultButton2;
constexpr int32_t HelpMenuItem = 1;

std::string ReplaceAll(std::string text, std::string_view find, std::string_view with) {
    std::size_t position = 0;
    while ((position = text.find(find, position)) != std::string::npos) {
        text.replace(position, find.size(), with);
        position += with.size();
    }
    return text;
}

// Lowers the announcement counter however the announcement ends: a counter left raised would keep
// ValidateParameter from ever taking this control's input again.
class NotifyDepthScope {
public:
    explicit NotifyDepthScope(int32_t& depth) : m_Depth(depth) { ++m_Depth; }
    ~NotifyDepthScope() { --m_Depth; }
    NotifyDepthScope(const NotifyDepthScope&) = delete;
    NotifyDepthScope& operator=(const NotifyDepthScope&) = delete;

private:
    int32_t& m_Depth;
};

} // namespace

std::string SubstituteParameterTag(std::string tag, int32_t index, const std::string& channel,
                                   const std::string& prefix) {
    tag = ReplaceAll(std::move(tag), "%d", std::to_string(index));
    tag = ReplaceAll(std::move(tag), "%ch", channel);
    return ReplaceAll(std::move(tag), "%blk", prefix);
}

clsParamLink::~clsParamLink() {
    if (m_Control && m_EventConnection != 0) {
        m_Control->ObjectEvent.Disconnect(m_EventConnection);
    }
}

// ---- IPrivateParamLink ----------------------------------------------------------------------------------

std::shared_ptr<runtime::IPrivateParamLink> clsParamLink::IPrivateParamLink_GetNewParamLink() {
    auto link = std::make_shared<clsParamLink>();
    link->index = index;
    link->channel = channel;
    link->Prefix = Prefix;
    link->bDisplayDPV1Index = bDisplayDPV1Index;
    link->bOnlineMode = bOnlineMode;
    return link;
}

runtime::ElementPtr clsParamLink::IPrivateParamLink_DataElement() const {
    return m_Element;
}

std::shared_ptr<platform::com::Object> clsParamLink::IPrivateParamLink_ParameterCtl() const {
    return m_ParamCtl;
}

void clsParamLink::IPrivateParamLink_InitLink(const std::shared_ptr<DTMContext>& context,
                                              const std::shared_ptr<platform::com::Object>& parameterControl,
                                              const std::shared_ptr<platform::com::Object>& statusImages,
                                              const std::string& /*text*/) {
    auto extender = std::dynamic_pointer_cast<ui::Extender>(parameterControl);
    std::shared_ptr<ctlParameter> control = extender ? extender->ObjectAs<ctlParameter>() : nullptr;
    if (!context || !control) {
        throw ComError::TypeMismatch("clsParamLink.InitLink");
    }
    std::shared_ptr<ui::ImageList> images;
    if (statusImages) {
        images = std::dynamic_pointer_cast<ui::ImageList>(statusImages);
        if (!images) {
            throw ComError::TypeMismatch("clsParamLink.InitLink");
        }
    }
    const std::string path = SubstituteParameterTag(control->parameterTag(), index, channel, Prefix);
    auto element = std::dynamic_pointer_cast<clsDataElement>(context->Parameters().GetElement(path));
    if (!element) {
        throw ComError(91, "No parameter \"" + path + "\"", "clsParamLink.InitLink");
    }
    if (m_Element) {
        Unbind();
    }

    m_Context = context;
    m_Element = element;
    m_ParamCtl = extender;
    m_Control = control;
    m_StatusImages = images;
    std::weak_ptr<clsParamLink> weak = weak_from_this();
    m_EventConnection =
        control->ObjectEvent.Connect([weak](const std::string& name, std::vector<Variant>& args) {
            if (auto self = weak.lock()) {
                self->OnObjectEvent(name, args);
            }
        });

    // A control designed as a command keeps that type whatever its element says.
    if (element->ControlType() != ctNone) {
        if (control->ControlType() != ctDeviceCommand) {
            control->ControlType(element->ControlType());
        }
    } else if (control->ControlType() == ctNone) {
        if (element->ElementMode & emDeviceCommand) {
            control->ControlType(ctDeviceCommand);
        } else {
            switch (element->ValueType) {
            case vtUnsigned8:
                control->ControlType(ctValueList);
                break;
            case vtBoolean:
                control->ControlType(ctBooleanValue);
                break;
            case vtRecord:
            case vtByteArray:
            case vtUnsigned16:
            case vtUnsigned24:
                break;
            default:
                control->ControlType(ctSingleValue);
                break;
            }
        }
    }
    if (element->ParamOptional()) {
        control->ForeColor(ui::vbGrayText);
        control->ValueForeColor(ui::vbGrayText);
    }
    m_LockedByDesign = control->Locked();
    if (element->ValueType == vtString) {
        if (element->ValueTypeLength > 0) {
            control->ValueMaxLength(element->ValueTypeLength);
        }
        if (element->bPackedCoding) {
            control->ValueUpperCase(true);
        }
    }
    control->AddMenuItem({}); // the help entry; InitLanguageDependent gives it its caption
    m_Editing = false;
    if (bOnlineMode) {
        element->ClearStatusFlag(sfMarkedWrite);
    }
}

void clsParamLink::IPrivateParamLink_InitLanguageDependent(int32_t /*languageId*/) {
    if (!m_Element) {
        return;
    }
    std::string description = m_Element->Description;
    if (platform::os::Len(description) > MaxDescriptionLength) {
        description = platform::os::Left(description, ShortDescriptionLength) + " ...";
    }
    const std::string shortcut = GetDictionaryText(*m_Context, "paramhelp_shortcut");
    m_Control->ToolTip(description + " (-> " + shortcut + ")");
    std::string label = m_Element->Label;
    if (bDisplayDPV1Index && m_Element->RelIndex >= 0) {
        label = std::to_string(m_Element->RelIndex) + ": " + label;
    }
    m_Control->LabelText(label);
    m_Control->ValueListText(m_Element->ValueList);
    m_Control->UnitText(m_Element->UnitString(*m_Context));
    m_Control->MenuItemText(HelpMenuItem,
                            GetDictionaryText(*m_Context, "paramhelp_menuitem") + "\t" + shortcut);
    if (!m_Control->StatusText().empty()) {
        UpdateParamStatusIcon();
    }
}

void clsParamLink::IPrivateParamLink_UpdateParameter() {
    if (!m_Element) {
        return;
    }
    // An update that arrives while the user types during a container update (not a transfer) would
    // overwrite the input; it is shown when the edit ends.
    if (bOnlineMode && m_Editing && !m_Control->Locked() && m_Context->Parameters().IsUpdating() &&
        (m_Context->OnlineParameter().TransferState() & TransferRunningMask) == 0) {
        m_UpdatePending = true;
        return;
    }
    m_UpdatePending = false;
    m_FlagsChanged = false;
    UpdateLockState();
    const Variant value = m_Element->TransientValue;
    m_Control->ValueListText(m_Element->ValueList);
    if (IsBitListControl()) {
        m_Control->DisplayedValue(Variant(BuildBitListValue(*m_Element)));
    } else {
        if (!m_Element->ValueFormat.empty()) {
            m_Control->NumberFormat(m_Element->ValueFormat);
        }
        m_Control->DisplayedValue(value);
    }
    m_Control->UnitText(m_Element->UnitString(*m_Context));
    m_Control->ApplyVisibility(m_Control->ShownState(), m_Element->Validity());
    m_Element->StatusFlags(RecomputeFlags(value));
    UpdateParamStatusIcon();
}

void clsParamLink::IPrivateParamLink_ValidateParameter() {
    if (m_Element && m_Editing && m_NotifyDepth == 0 && m_Control->ControlType() != ctDeviceCommand) {
        HandleParameterChange();
    }
}

void clsParamLink::IPrivateParamLink_TerminateLink() {
    if (!m_Element) {
        return;
    }
    const std::shared_ptr<clsDataElement> element = m_Element;
    const std::shared_ptr<DTMContext> context = m_Context;
    // The control is released on every path; a failure to take the pending input reaches the caller
    // afterwards.
    std::exception_ptr failure;
    try {
        if (bOnlineMode && (element->StatusFlags() & sfMarkedWrite)) {
            element->ClearStatusFlag(sfMarkedWrite);
        }
        IPrivateParamLink_ValidateParameter();
        if (m_FlagsChanged && m_Element) {
            const int32_t before = element->StatusFlags();
            element->StatusFlags(RecomputeFlags(element->TransientValue));
            if (element->StatusFlags() != before) {
                DataModelOf(*context).EvaluateDataSetState(*context);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!m_PendingInvokeId.empty()) {
        try {
            context->OnlineParameter().CancelTransfer(m_PendingInvokeId);
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
        m_PendingInvokeId.clear();
    }
    if (m_Control) {
        if (!m_LockedByDesign) {
            m_Control->Locked(false);
        }
        m_Control->RemoveMenuItems();
    }
    Unbind();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void clsParamLink::Unbind() {
    if (m_Control && m_EventConnection != 0) {
        m_Control->ObjectEvent.Disconnect(m_EventConnection);
    }
    m_EventConnection = 0;
    m_Element.reset();
    m_ParamCtl.reset();
    m_Control.reset();
    m_StatusImages.reset();
    m_Context.reset();
    m_Editing = false;
    m_UpdatePending = false;
    m_FlagsChanged = false;
    m_LockedByDesign = false;
}

// ---- IPrivateProcess --------------------------------------------------------------------------------------

void clsParamLink::IPrivateProcess_OnProcessProgress(const std::string& /*invokeId*/,
                                                     const Variant& /*progress*/) {}

void clsParamLink::IPrivateProcess_OnProcessFinished(const std::string& invokeId, const Variant& /*result*/) {
    if (IsSameInvokeId(invokeId, m_PendingInvokeId)) {
        m_PendingInvokeId.clear();
        UpdateLockState();
    }
}

// ---- input
// --------------------------------------------------------------------------------------------------

bool clsParamLink::IsBitListControl() const {
    return m_Control->ControlType() == ctBitList && m_Element->ValueType != vtString;
}

Variant clsParamLink::CandidateValue() {
    if (IsBitListControl()) {
        return BitListToValue(platform::com::CStr(m_Control->Value()), *m_Element);
    }
    return m_Element->GetTypedValue(m_Control->Value());
}

void clsParamLink::OnObjectEvent(const std::string& name, std::vector<Variant>& args) {
    if (!m_Element) {
        return;
    }
    if (name == "Change") {
        PreviewEdit(EditClearMask);
    } else if (name == "Click") {
        PreviewEdit(EditClearMask);
        if (m_Control->ControlType() == ctDeviceCommand) {
            const std::string prompt = platform::os::Replace(
                GetDictionaryText(*m_Context, "exec_this_cmd_now"), "%1", m_Control->LabelText());
            if (m_Context->MsgBox(prompt, ConfirmCommandButtons) != runtime::vbYes) {
                return;
            }
        }
        HandleParameterChange();
    } else if (name == "StartEdit") {
        m_Editing = !m_Control->Locked();
        PreviewEdit(StartEditClearMask);
    } else if (name == "EndEdit") {
        m_Editing = false;
        if (!args.empty() && platform::com::CBool(args[0])) {
            HandleParameterChange();
        }
        if (m_UpdatePending) {
            IPrivateParamLink_UpdateParameter();
        }
    } else if (name == "MenuClick") {
        if (!args.empty() && platform::com::CLng(args[0]) == HelpMenuItem) {
            ShowParameterHelp();
        }
    } else if (name == "KeyDown") {
        if (args.size() >= 2 && platform::com::CInt(args[0]) == platform::controls::KeyCodeF1 &&
            platform::com::CInt(args[1]) == ui::vbShiftMask) {
            args[0] = Variant::Integer(0);
            ShowParameterHelp();
        }
    }
}

void clsParamLink::HandleParameterChange() {
    if (!m_Element || m_Control->Locked()) {
        return;
    }
    if (m_Control->ControlType() == ctDeviceCommand) {
        StartCommand();
        return;
    }
    const Variant candidate = CandidateValue();
    if (candidate.IsNull() || (m_Element->StatusFlags() & sfInputErrorMask) != 0) {
        return;
    }
    if (VariantsEqual(m_Element->TransientValue, candidate)) {
        return;
    }
    // Held here: the announcement can come back into the view and unbind this link.
    const std::shared_ptr<clsDataElement> element = m_Element;
    const std::shared_ptr<DTMContext> context = m_Context;
    if (bOnlineMode) {
        element->SetStatusFlag(sfMarkedWrite);
    }
    element->TransientValue = candidate;
    {
        NotifyDepthScope depth(m_NotifyDepth);
        context->Parameters().NotifyDataChanged(element, "");
    }
    try {
        EmptyParamHook(element, context->Parameters());
    } catch (const ComError& error) {
        context->ShowMessage("Internal Error at PostEditParameter\n#" + std::to_string(error.Number()) +
                             ": " + error.Description());
    }
}

void clsParamLink::StartCommand() {
    if (!m_PendingInvokeId.empty()) {
        m_Context->MsgBox(GetDictionaryText(*m_Context, "command_already_active"), runtime::vbOKOnly);
        return;
    }
    m_PendingInvokeId = NewGuidString(Variant::Boolean(false));
    m_Control->Locked(true);
    bool started = false;
    try {
        started = m_Context->OnlineParameter().StartParameterTransfer(m_PendingInvokeId, m_Element->Name,
                                                                      shared_from_this());
    } catch (...) {
        // No completion will come for a start that raised: the control must not stay locked behind it.
        m_PendingInvokeId.clear();
        UpdateLockState();
        throw;
    }
    if (!started) {
        m_PendingInvokeId.clear();
        UpdateLockState();
        m_Context->MsgBox(GetDictionaryText(*m_Context, "cmderr_not_connected"), runtime::vbOKOnly);
    }
}

// ---- display
// ------------------------------------------------------------------------------------------------

void clsParamLink::UpdateLockState() {
    if (m_LockedByDesign || !m_Element) {
        return;
    }
    bool locked = !m_PendingInvokeId.empty() || m_Element->RequiredUserLevel > m_Context->User().UserLevel ||
                  (m_Element->StatusFlags() & sfLocked) != 0;
    // A model without the write-locking element has no device lock to honour.
    if (!locked && m_Element->Name != WriteLockingPath) {
        if (auto writeLocking = std::dynamic_pointer_cast<clsDataElement>(
                m_Context->Parameters().GetElement(WriteLockingPath))) {
            const Variant& value = writeLocking->TransientValue;
            locked = value.IsEmpty() || (platform::com::IsNumeric(value) && platform::com::CDbl(value) == 0);
        }
    }
    m_Control->Locked(locked);
}

int32_t clsParamLink::RecomputeFlags(const Variant& value) {
    int32_t flags = m_Element->StatusFlags() & ~(sfInputErrorMask | sfChanged);
    if (m_Element->ValueType != vtRecord) {
        flags |= m_Element->CalcParamErrorFlags(*m_Context, value);
        if (m_Control->ControlType() != ctDeviceCommand) {
            flags |= m_Element->CalcParamStatusFlags(*m_Context, value);
        }
    }
    return flags;
}

void clsParamLink::PreviewEdit(int32_t flagMask) {
    const int32_t before = m_Element->StatusFlags();
    // A lasting change: the cleared errors stay cleared even when the input is not taken.
    m_Element->ClearStatusFlag(flagMask);
    if (m_Element->ValueType != vtRecord) {
        m_Element->StatusFlags(RecomputeFlags(CandidateValue()));
    }
    if (m_Element->StatusFlags() != before) {
        DataModelOf(*m_Context).EvaluateDataSetState(*m_Context);
        m_FlagsChanged = true;
        UpdateParamStatusIcon();
    }
}

void clsParamLink::UpdateParamStatusIcon() {
    datamodel::UpdateParamStatusIcon(*m_Control, m_StatusImages.get(), *m_Element, *m_Context);
}

void clsParamLink::ShowParameterHelp() {
    try {
        auto* host = dynamic_cast<platform::controls::IHasParamHelp*>(m_ParamCtl->Parent());
        if (host == nullptr) {
            return;
        }
        const std::shared_ptr<platform::controls::ctlParamHelp> help = host->GetParamHelpCtl();
        if (!help) {
            return;
        }
        help->HelpText(m_Element->Help.empty() ? m_Element->Description : m_Element->Help);
        help->ShowHelp(m_Control->hWnd());
    } catch (const std::exception&) {
        // Help is a convenience: a help control that fails leaves the parameter as it is.
    }
}

} // namespace datamodel
