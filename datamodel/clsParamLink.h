// clsParamLink: binds one parameter control of a view to its data element (display, input, commands, help).
#pragma once

#include "platform/com/Variant.h"
#include "platform/runtime/IPrivateParamLink.h"
#include "platform/runtime/IPrivateProcess.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::controls {
class ctlParameter;
} // namespace platform::controls

namespace platform::ui {
class Extender;
class ImageList;
} // namespace platform::ui

namespace datamodel {

class clsDataElement;

// The element path of a parameter control's tag for one host: "%d" becomes the block number, then "%ch"
// the block kind, then "%blk" the block prefix, each replaced exactly where it stands.
std::string SubstituteParameterTag(std::string tag, int32_t index, const std::string& channel,
                                   const std::string& prefix);

// A view creates one link, sets its public settings and hands it to its parameter site, which makes a
// fresh link per parameter control (GetNewParamLink) and binds it (InitLink). A bound link shows the
// element in the control, checks input while it is typed, moves accepted input into the transient value
// and announces it, starts device commands as single-parameter transfers, and opens the help. It must be
// owned by a shared_ptr: the runtime holds it weakly as the sink of its command transfer.
class clsParamLink : public platform::runtime::IPrivateParamLink,
                     public platform::runtime::IPrivateProcess,
                     public std::enable_shared_from_this<clsParamLink> {
public:
    using Variant = platform::com::Variant;
    using DTMContext = platform::runtime::DTMContext;

    clsParamLink() = default;
    ~clsParamLink() override;
    clsParamLink(const clsParamLink&) = delete;
    clsParamLink& operator=(const clsParamLink&) = delete;

    // ---- public settings, copied into every new link ------------------------------------------------
    int32_t index = 0;   // replaces "%d": the view's function-block number
    std::string channel; // replaces "%ch": the block kind ("AI" or "TOT")
    std::string Prefix;  // replaces "%blk"
    bool bDisplayDPV1Index = false;
    bool bOnlineMode = false;

    // Takes the control's current input into the element (also run by ValidateParameter and the events).
    void HandleParameterChange();

    // ---- state, for the site and for tests ------------------------------------------------------------
    const std::string& PendingInvokeId() const { return m_PendingInvokeId; }
    int32_t NotifyDepth() const { return m_NotifyDepth; }
    bool Editing() const { return m_Editing; }
    bool UpdatePending() const { return m_UpdatePending; }
    bool FlagsChanged() const { return m_FlagsChanged; }
    bool LockedByDesign() const { return m_LockedByDesign; }
    bool IsBound() const { return m_Element != nullptr; }

    // ---- IPrivateParamLink ----------------------------------------------------------------------------
    std::shared_ptr<platform::runtime::IPrivateParamLink> IPrivateParamLink_GetNewParamLink() override;
    platform::runtime::ElementPtr IPrivateParamLink_DataElement() const override;
    std::shared_ptr<platform::com::Object> IPrivateParamLink_ParameterCtl() const override;
    // Raises Type mismatch (13) when the control is no sited ctlParameter or the images no image list,
    // and 91 naming the path when the tag names no element (or none of the model's kind); nothing is bound
    // then.
    void IPrivateParamLink_InitLink(const std::shared_ptr<DTMContext>& context,
                                    const std::shared_ptr<platform::com::Object>& parameterControl,
                                    const std::shared_ptr<platform::com::Object>& statusImages,
                                    const std::string& text) override;
    // Unbinds on every path: should taking the pending input fail, the error reaches the caller after the
    // control is released.
    void IPrivateParamLink_TerminateLink() override;
    void IPrivateParamLink_InitLanguageDependent(int32_t languageId) override;
    void IPrivateParamLink_UpdateParameter() override;
    void IPrivateParamLink_ValidateParameter() override;

    // ---- IPrivateProcess --------------------------------------------------------------------------------
    void IPrivateProcess_OnProcessProgress(const std::string& invokeId, const Variant& progress) override;
    void IPrivateProcess_OnProcessFinished(const std::string& invokeId, const Variant& result) override;

private:
    void OnObjectEvent(const std::string& name, std::vector<Variant>& args);
    void UpdateLockState();
    int32_t RecomputeFlags(const Variant& value);
    void PreviewEdit(int32_t flagMask);
    void ShowParameterHelp();
    void UpdateParamStatusIcon();
    // The control's input as the element's value: the bit list read back, or the typed value.
    Variant CandidateValue();
    bool IsBitListControl() const;
    void StartCommand();
    void Unbind();

    std::shared_ptr<DTMContext> m_Context;
    std::shared_ptr<clsDataElement> m_Element;
    std::shared_ptr<platform::ui::Extender> m_ParamCtl;
    std::shared_ptr<platform::controls::ctlParameter> m_Control; // the inner control of m_ParamCtl
    std::shared_ptr<platform::ui::ImageList> m_StatusImages;
    std::size_t m_EventConnection = 0;
    std::string m_PendingInvokeId;
    bool m_Editing = false;
    bool m_UpdatePending = false;
    int32_t m_NotifyDepth = 0;
    bool m_FlagsChanged = false;
    bool m_LockedByDesign = false;
};

} // namespace datamodel
