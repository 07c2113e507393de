// clsViewBase: the life cycle every view shares (Init and release for the frame, registration with the GUI
// manager, the parameter site, language, lock state, embedded views), with its trace lines.
#pragma once

#include "platform/controls/ctlParamHelp.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "platform/runtime/IPrivateGUI.h"
#include "platform/runtime/RuntimeFwd.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/UserControl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform::controls {
class ctlHeadline;
class ctlParamSite;
} // namespace platform::controls

namespace datamodel {
class clsParamLink;
} // namespace datamodel

namespace views {

class IViewHelperControl;

// Which parts of the common pattern a view has. The defaults are those of a configuration page
// (parameter site, lock test, help control, traced); each view sets what it departs from.
struct ViewTraits {
    // "ctlParamSite1" is bound in InitControls and told every change (false only for the separator).
    bool HasParamSite = true;
    // The members of the parameter link that InitControls sets.
    bool LinkIndex = false;   // index = BlockIndex
    bool LinkChannel = false; // channel = initial value of "~/BLOCK/<BlockIndex>"
    bool LinkDisplayDPV1Index = false;
    bool LinkOnlineMode = false;
    // InitControls disables the inputs when the GUI manager is locked.
    bool LockOnInit = true;
    // "ctlCycle1" / "ctlReadWrite1" (IViewHelperControl) are initialised, told language and lock, cleared.
    bool HasCycle = false;
    bool HasReadWrite = false;
    // "ctlHeadline": set up after the site, state tool tips per language, state from "PHYS/DIAGNOSIS".
    bool HasHeadline = false;
    // "lblBlockName" shows the block tab caption of BlockIndex.
    bool HasBlockCaption = false;
    // "ctlParamHelp1": brought to the top at the end of InitControls and answered by GetParamHelpCtl.
    bool HasHelp = true;
    // The controls implementing IDtmActiveXControl are initialised as "<id>.<n>$" and released with the view.
    bool HasEmbeddedViews = false;
    // The pattern procedures write their trace lines.
    bool TracesPattern = true;
    // BlockIndex / BlockType are persisted ("BlockIndex", "BlockType", both with the default 1).
    bool PersistsBlockIndex = false;
    bool PersistsBlockType = false;
    // False: always registered as not main (the status strip). True: main unless the id ends in "$".
    bool MayBeMainView = true;
    // A successful release hides the view's window.
    bool HidesOnRelease = true;
};

// The base of every view. A derived view passes its class name, traits and design to the constructor (the
// control tree is built there, before Init), adds to the protected pattern procedures by overriding them
// and calling the base first, and registers a factory under "RX38T906_4_02." + class name.
//
// States: created (no invoke id, no DTM: focus, locale and terminate handlers do nothing) and initialised
// (registered with the GUI manager, the site bound). Errors of runtime or control calls inside the pattern
// reach the caller; the two FDT entries are boundaries that trace such an error and answer false. An Init
// that answers false leaves the view created: a failure after the registration is undone.
class clsViewBase : public platform::ui::UserControl,
                    public platform::fdt::IDtmActiveXControl,
                    public platform::runtime::IPrivateGUI,
                    public platform::controls::IHasParamHelp {
public:
    // Builds the control tree from the design the program embeds for className (raises errDesign when there
    // is none or it does not load).
    clsViewBase(std::string className, ViewTraits traits);
    // The same from a design text and a kind registry of the caller's (tests, designs outside views/);
    // `kinds` must outlive the view.
    clsViewBase(std::string className, ViewTraits traits, std::string_view designText,
                const platform::ui::KindRegistry& kinds);
    ~clsViewBase() override;

    // ---- IDtmActiveXControl ---------------------------------------------------------------------------
    bool IDtmActiveXControl_Init(const std::string& invokeId, const std::string& functionCall,
                                 const std::shared_ptr<platform::fdt::IDtm>& dtm) override;
    bool IDtmActiveXControl_PrepareToRelease() override;

    // ---- IPrivateGUI ----------------------------------------------------------------------------------
    void IPrivateGUI_ParameterChanged(const platform::runtime::ElementPtr& element,
                                      const std::string& text) override;
    void IPrivateGUI_ParameterSetChanged() override;
    void IPrivateGUI_LockStateChanged(bool locked) override;
    void IPrivateGUI_SetLanguage(int32_t languageId) override;
    // Applies pending input; always true (the site reports no verdict).
    bool IPrivateGUI_ValidateParameters() override;
    bool IPrivateGUI_CloseGUI() override;

    // "ctlParamHelp1", or null for a view without help control.
    std::shared_ptr<platform::controls::ctlParamHelp> GetParamHelpCtl() override;

    // ---- properties -----------------------------------------------------------------------------------
    // The function block's number (1 for a new view); set by the host before Init.
    int16_t BlockIndex() const { return m_BlockIndex; }
    void BlockIndex(int16_t value) { m_BlockIndex = value; }
    // The block kind (ProfibusBlockFlags); 3 for a new view.
    int32_t BlockType() const { return m_BlockType; }
    void BlockType(int32_t value) { m_BlockType = value; }

    const std::string& InvokeId() const { return m_InvokeId; }
    // The function-call text of Init (passed on to embedded views); empty before Init and after release.
    const std::string& FunctionCall() const { return m_FunctionCall; }
    const std::shared_ptr<platform::fdt::IDtm>& Dtm() const { return m_DTM; }
    bool IsInitialised() const { return !m_InvokeId.empty(); }
    const ViewTraits& Traits() const { return m_Traits; }

    // A view is a main view unless its invoke id ends in "$" (the mark of an embedded view).
    static bool IsMainViewInvokeId(std::string_view invokeId);
    // The invoke id of a view embedded in a host: host id, ".", the distinguishing part, "$".
    static std::string EmbeddedInvokeId(std::string_view hostInvokeId, std::string_view part);

protected:
    // The runtime context of m_DTM (a DTMMain), fetched at each call; null while there is no DTM.
    std::shared_ptr<platform::runtime::DTMContext> GetDTMContext() const;

    // The pattern procedures; an override calls the base where the view adds to the common steps.
    virtual void InitControls();
    virtual void InitLanguageDependedControls(int32_t languageId);
    virtual bool ExitControls();
    virtual void ForwardParameterChanged(const platform::runtime::ElementPtr& element);
    virtual void ForwardParameterSetChanged();
    virtual void ForwardValidateParameters();
    virtual void EnableControls(bool enable);
    // Sets the parameter link's members as the traits say (before the site's Init).
    virtual void SetupParamLink(datamodel::clsParamLink& link);
    // Steps of InitControls and InitLanguageDependedControls that views replace as a whole.
    virtual void SetupHeadline();
    virtual void SetControlsCaptions(int32_t languageId);
    // Embedded views: initialised after InitControls, released before ExitControls (the first refusal ends
    // the walk with false). The default walks Controls in order and numbers the IDtmActiveXControl ones 1, 2,
    // ...
    virtual void InitEmbeddedViews();
    virtual bool PrepareEmbeddedViewsToRelease();

    // One trace line: procedure "<class name><step>" (step as "-InitControls"), text, context. Does
    // nothing when the traits say the view traces no pattern lines.
    virtual void TraceStep(std::string_view step, std::string_view text,
                           platform::runtime::DTMContext* context);

    // The controls the pattern relies on, or null when the view has none.
    platform::controls::ctlParamSite* ParamSite() const;
    platform::controls::ctlHeadline* Headline() const;
    platform::ui::UserControl* HelperControl(std::string_view name) const;

    // User-control events of the pattern; an override calls the base.
    void UserControl_ReadProperties(const platform::com::PropertyBag& bag) override;
    void UserControl_WriteProperties(platform::com::PropertyBag& bag) override;
    void UserControl_EnterFocus() override;
    void UserControl_ExitFocus() override;
    void UserControl_Show() override;
    void UserControl_AmbientChanged(const std::string& propertyName) override;
    void UserControl_Terminate() override;

    std::shared_ptr<platform::fdt::IDtm> m_DTM;
    std::string m_InvokeId;
    std::string m_FunctionCall;

    // The headline's answer to a changed element: DEVICE_MAN_ID clears the vendor text, DIAGNOSIS sets the
    // device state (DiagnosisHeadlineState). Views that order the headline step themselves call it directly.
    void UpdateHeadlineState(const platform::runtime::ElementPtr& element);

private:
    // Undoes a failed Init: exits what came up, unregisters, forgets DTM and invoke id.
    void AbandonInit(bool registered) noexcept;
    void ForEachHelper(const std::function<void(IViewHelperControl&)>& call) const;

    ViewTraits m_Traits;
    int16_t m_BlockIndex = 1;
    int32_t m_BlockType = 3;
};

// The headline's device state for the device value of "PHYS/DIAGNOSIS": 0 while never read, 1 when every
// bit is clear (for an array: every entry Empty or 0), 8 otherwise.
int32_t DiagnosisHeadlineState(const platform::com::Variant& diagnosis);

} // namespace views
