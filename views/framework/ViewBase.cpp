#include "views/framework/ViewBase.h"

#include "datamodel/DataModelHelpers.h"
#include "datamodel/LanguageHelpers.h"
#include "datamodel/LanguageTexts.h"
#include "datamodel/TraceHelpers.h"
#include "datamodel/clsDataElement.h"
#include "datamodel/clsParamLink.h"
#include "dtm/DTMMain.h"
#include "platform/com/ComError.h"
#include "platform/controls/ctlHeadline.h"
#include "platform/controls/ctlParamSite.h"
#include "platform/os/Paths.h"
#include "platform/runtime/DTMContext.h"
#include "platform/ui/EmbeddedDesigns.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/ViewDesign.h"
#include "views/framework/LanguageCaptions.h"
#include "views/framework/ViewInterfaces.h"

#include <exception>
#include <vector>

namespace views {

namespace com = platform::com;
namespace controls = platform::controls;
namespace runtime = platform::runtime;
namespace ui = platform::ui;

namespace {

constexpr int32_t errObjectVariableNotSet = 91;

// The trace place of a failure that the FDT boundary catches: the same step name as the pattern's line.
void TraceFailure(const std::string& className, std::string_view step, const std::exception& error,
                  runtime::DTMContext* context) {
    datamodel::TraceLine(className + std::string(step), error.what(), context);
}

std::string_view RequireDesign(const std::string& className) {
    if (auto design = ui::EmbeddedDesign(className)) {
        return *design;
    }
    throw com::ComError(ui::errDesign, "No design for the view \"" + className + "\"", className);
}

} // namespace

clsViewBase::clsViewBase(std::string className, ViewTraits traits)
    : UserControl(std::move(className)), m_Traits(traits) {
    Initialize();
    ui::LoadDesign(*this, RequireDesign(ClassName()));
}

clsViewBase::clsViewBase(std::string className, ViewTraits traits, std::string_view designText,
                         const ui::KindRegistry& kinds)
    : UserControl(std::move(className)), m_Traits(traits) {
    SetKinds(&kinds);
    Initialize();
    ui::LoadDesign(*this, designText, kinds);
}

clsViewBase::~clsViewBase() = default;

bool clsViewBase::IsMainViewInvokeId(std::string_view invokeId) {
    return invokeId.empty() || invokeId.back() != '$';
}

std::string clsViewBase::EmbeddedInvokeId(std::string_view hostInvokeId, std::string_view part) {
    std::string id(hostInvokeId);
    id += '.';
    id += part;
    id += '$';
    return id;
}

std::shared_ptr<runtime::DTMContext> clsViewBase::GetDTMContext() const {
    if (auto main = std::dynamic_pointer_cast<dtm::DTMMain>(m_DTM)) {
        return main->Context();
    }
    return nullptr;
}

// ---- IDtmActiveXControl -------------------------------------------------------------------------------

bool clsViewBase::IDtmActiveXControl_Init(const std::string& invokeId, const std::string& functionCall,
                                          const std::shared_ptr<platform::fdt::IDtm>& dtm) {
    constexpr std::string_view step = "-IDtmActiveXControl_Init";
    bool registered = false;
    try {
        if (invokeId.empty() || !dtm) {
            TraceStep(step, "ReturnValue = FALSE", GetDTMContext().get());
            return false;
        }
        m_DTM = dtm;
        m_InvokeId = invokeId;
        m_FunctionCall = functionCall;
        const auto context = GetDTMContext();
        if (!context) {
            throw com::ComError(errObjectVariableNotSet, "The DTM offers no runtime context", ClassName());
        }
        const bool mainView = m_Traits.MayBeMainView && IsMainViewInvokeId(m_InvokeId);
        context->GUIManager().RegisterGUI(
            m_InvokeId, std::dynamic_pointer_cast<runtime::IPrivateGUI>(shared_from_this()), mainView);
        registered = true;
        InitControls();
        if (m_Traits.HasEmbeddedViews) {
            InitEmbeddedViews();
        }
        TraceStep(step, "ReturnValue = TRUE", GetDTMContext().get());
        return true;
    } catch (const std::exception& error) {
        TraceFailure(ClassName(), step, error, GetDTMContext().get());
        AbandonInit(registered);
        return false;
    }
}

void clsViewBase::AbandonInit(bool registered) noexcept {
    // A view that answered false is not initialised: the frame will not release it, so nothing may stay
    // registered or bound.
    if (registered) {
        try {
            ExitControls();
        } catch (...) {
            // The parts that did come up are taken down as far as they can be.
        }
        try {
            if (const auto context = GetDTMContext()) {
                context->GUIManager().UnregisterGUI(m_InvokeId);
            }
        } catch (...) {
        }
    }
    m_DTM.reset();
    m_InvokeId.clear();
    m_FunctionCall.clear();
}

bool clsViewBase::IDtmActiveXControl_PrepareToRelease() {
    constexpr std::string_view step = "-IDtmActiveXControl_PrepareToRelease";
    try {
        if (m_InvokeId.empty()) {
            TraceStep(step, "m_InvokeId not available-Return Value = TRUE", nullptr);
            return true;
        }
        if (m_Traits.HasEmbeddedViews && !PrepareEmbeddedViewsToRelease()) {
            return false;
        }
        if (!ExitControls()) {
            TraceStep(step, "ExitControls failed-Return Value = FALSE", nullptr);
            return false;
        }
        if (m_Traits.HidesOnRelease && hWnd() != 0) {
            ui::ShowWindow(hWnd(), 0);
        }
        if (const auto context = GetDTMContext()) {
            context->GUIManager().UnregisterGUI(m_InvokeId);
        }
        m_DTM.reset();
        m_InvokeId.clear();
        m_FunctionCall.clear();
        TraceStep(step, "ExitControls successfull-Return Value = TRUE", nullptr);
        return true;
    } catch (const std::exception& error) {
        TraceFailure(ClassName(), step, error, nullptr);
        return false;
    }
}

// ---- IPrivateGUI ----------------------------------------------------------------------------------------

void clsViewBase::IPrivateGUI_ParameterChanged(const runtime::ElementPtr& element, const std::string& text) {
    (void)text;
    ForwardParameterChanged(element);
}

void clsViewBase::IPrivateGUI_ParameterSetChanged() {
    ForwardParameterSetChanged();
}

void clsViewBase::IPrivateGUI_LockStateChanged(bool locked) {
    EnableControls(!locked);
}

void clsViewBase::IPrivateGUI_SetLanguage(int32_t languageId) {
    TraceStep("-IPrivateGUI_SetLanguage", "", GetDTMContext().get());
    InitLanguageDependedControls(languageId);
}

bool clsViewBase::IPrivateGUI_ValidateParameters() {
    ForwardValidateParameters();
    return true;
}

bool clsViewBase::IPrivateGUI_CloseGUI() {
    constexpr std::string_view step = "-IPrivateGUI_CloseGUI";
    if (m_InvokeId.empty()) {
        TraceStep(step, "failed", GetDTMContext().get());
        return true;
    }
    const bool released = IDtmActiveXControl_PrepareToRelease();
    TraceStep(step, "successful", GetDTMContext().get());
    return released;
}

std::shared_ptr<controls::ctlParamHelp> clsViewBase::GetParamHelpCtl() {
    if (!m_Traits.HasHelp) {
        return nullptr;
    }
    if (auto* help = dynamic_cast<ui::Extender*>(Controls().Find("ctlParamHelp1"))) {
        return help->ObjectAs<controls::ctlParamHelp>();
    }
    return nullptr;
}

// ---- pattern procedures -----------------------------------------------------------------------------------

void clsViewBase::SetupParamLink(datamodel::clsParamLink& link) {
    if (m_Traits.LinkIndex) {
        link.index = m_BlockIndex;
    }
    if (m_Traits.LinkChannel) {
        const auto context = GetDTMContext();
        const std::string path = "~/BLOCK/" + std::to_string(m_BlockIndex);
        auto element =
            context
                ? std::dynamic_pointer_cast<datamodel::clsDataElement>(context->Parameters().GetElement(path))
                : nullptr;
        if (!element) {
            throw com::ComError(errObjectVariableNotSet, "No element \"" + path + "\"", ClassName());
        }
        link.channel = com::CStr(element->InitialValue);
    }
    if (m_Traits.LinkDisplayDPV1Index) {
        link.bDisplayDPV1Index = true;
    }
    if (m_Traits.LinkOnlineMode) {
        link.bOnlineMode = true;
    }
}

void clsViewBase::InitControls() {
    const auto context = GetDTMContext();
    TraceStep("-InitControls", "", context.get());
    if (m_Traits.HasParamSite) {
        auto link = std::make_shared<datamodel::clsParamLink>();
        SetupParamLink(*link);
        Get<ui::Extender>("ctlParamSite1")
            .ObjectAs<controls::ctlParamSite>()
            ->Init(context, m_InvokeId, link);
    }
    if (m_Traits.HasHeadline) {
        SetupHeadline();
    }
    ForEachHelper([&context](IViewHelperControl& helper) { helper.IViewHelperControl_Init(context, 1); });
    if (m_Traits.LockOnInit && context && context->GUIManager().IsLocked()) {
        EnableControls(false);
    }
    InitLanguageDependedControls(context ? context->GUIManager().LanguageId() : 1033);
    ForwardParameterSetChanged();
    if (m_Traits.HasHelp) {
        // Brings the help box to the top of the stacking order, so that it lies over the controls it
        // explains.
        if (auto* help = Controls().Find("ctlParamHelp1")) {
            help->ZOrder(0);
        }
    }
}

void clsViewBase::SetupHeadline() {
    auto* headline = Headline();
    const auto context = GetDTMContext();
    if (!headline || !context) {
        throw com::ComError(errObjectVariableNotSet, "No headline", ClassName());
    }
    headline->DeviceTypeName(context->DTMDeviceInfo().DeviceTypeName);
    headline->DeviceVendorName("");
    headline->DeviceVersion("");
    headline->CompanyIcon(platform::os::JoinPath(context->InstallFolder(), "Resources/companyIcon.bmp"));
    headline->DeviceIcon(platform::os::JoinPath(context->InstallFolder(), "Resources/Tarvo3PA.bmp"));
    headline->SetStateVisible(3, false);
    headline->SetStateVisible(2, false);
}

void clsViewBase::SetControlsCaptions(int32_t languageId) {
    (void)languageId;
    const auto context = GetDTMContext();
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    SetControlsLanguage(*context, ClassName() + "_", Controls());
}

void clsViewBase::InitLanguageDependedControls(int32_t languageId) {
    const auto context = GetDTMContext();
    TraceStep("-InitLanguageDependedControls", "", context.get());
    if (m_Traits.HasParamSite) {
        int32_t id = languageId;
        Get<ui::Extender>("ctlParamSite1").ObjectAs<controls::ctlParamSite>()->SetLanguage(id);
    }
    SetControlsCaptions(languageId);
    ForEachHelper(
        [languageId](IViewHelperControl& helper) { helper.IViewHelperControl_SetLanguage(languageId); });
    if (m_Traits.HasBlockCaption && context) {
        Get<ui::Label>("lblBlockName").Caption(datamodel::GetBlockTabCaption(m_BlockIndex, *context));
    }
    if (m_Traits.HasHeadline && context) {
        if (auto* headline = Headline()) {
            headline->SetStateToolTip(4, datamodel::GetLangText(*context, "key_diagnose_failure"));
            headline->SetStateToolTip(1, datamodel::GetLangText(*context, "key_diagnose_ok"));
        }
    }
}

bool clsViewBase::ExitControls() {
    TraceStep("-ExitControls", "", GetDTMContext().get());
    if (auto* site = ParamSite()) {
        site->Exit();
    }
    ForEachHelper([](IViewHelperControl& helper) { helper.IViewHelperControl_Clear(); });
    return true;
}

void clsViewBase::ForwardParameterChanged(const runtime::ElementPtr& element) {
    if (auto* site = ParamSite()) {
        site->ParameterChanged(element);
    }
    if (m_Traits.HasHeadline) {
        UpdateHeadlineState(element);
    }
}

void clsViewBase::ForwardParameterSetChanged() {
    if (auto* site = ParamSite()) {
        site->ParameterSetChanged();
    }
}

void clsViewBase::ForwardValidateParameters() {
    if (auto* site = ParamSite()) {
        site->ValidateParameters();
    }
}

void clsViewBase::EnableControls(bool enable) {
    if (auto* site = ParamSite()) {
        bool value = enable;
        site->EnableControls(value);
    }
    ForEachHelper([enable](IViewHelperControl& helper) { helper.IViewHelperControl_EnableControls(enable); });
}

void clsViewBase::UpdateHeadlineState(const runtime::ElementPtr& element) {
    auto* headline = Headline();
    if (!headline || !element) {
        return;
    }
    const std::string name = element->IPrivateDataElement_Name();
    if (name == "PHYS/DEVICE_MAN_ID") {
        headline->DeviceVendorName("");
    } else if (name == "PHYS/DIAGNOSIS") {
        headline->DeviceState(DiagnosisHeadlineState(element->IPrivateDataElement_DeviceValue()));
    }
}

int32_t DiagnosisHeadlineState(const com::Variant& diagnosis) {
    if (diagnosis.IsEmpty()) {
        return 0;
    }
    const com::Variant zero(int32_t{0});
    if (diagnosis.IsArray()) {
        for (int32_t i = diagnosis.LBound(); i <= diagnosis.UBound(); ++i) {
            const com::Variant entry = diagnosis.Element(i);
            if (!entry.IsEmpty() && !datamodel::VariantsEqual(entry, zero)) {
                return 8;
            }
        }
        return 1;
    }
    return datamodel::VariantsEqual(diagnosis, zero) ? 1 : 8;
}

// ---- embedded views
// ----------------------------------------------------------------------------------------

void clsViewBase::InitEmbeddedViews() {
    // A snapshot: an embedded view's Init may add controls to its own view, never to ours, but the walk must
    // not depend on that.
    const std::vector<ui::ControlPtr> items(Controls().begin(), Controls().end());
    int32_t counter = 0;
    for (const auto& control : items) {
        auto* extender = dynamic_cast<ui::Extender*>(control.get());
        auto embedded = extender
                            ? std::dynamic_pointer_cast<platform::fdt::IDtmActiveXControl>(extender->Object())
                            : nullptr;
        if (!embedded) {
            continue;
        }
        ++counter;
        embedded->IDtmActiveXControl_Init(EmbeddedInvokeId(m_InvokeId, std::to_string(counter)),
                                          m_FunctionCall, m_DTM);
    }
}

bool clsViewBase::PrepareEmbeddedViewsToRelease() {
    const std::vector<ui::ControlPtr> items(Controls().begin(), Controls().end());
    for (const auto& control : items) {
        auto* extender = dynamic_cast<ui::Extender*>(control.get());
        auto embedded = extender
                            ? std::dynamic_pointer_cast<platform::fdt::IDtmActiveXControl>(extender->Object())
                            : nullptr;
        if (embedded && !embedded->IDtmActiveXControl_PrepareToRelease()) {
            return false;
        }
    }
    return true;
}

// ---- helpers
// ------------------------------------------------------------------------------------------------

void clsViewBase::TraceStep(std::string_view step, std::string_view text, runtime::DTMContext* context) {
    if (m_Traits.TracesPattern) {
        datamodel::TraceLine(ClassName() + std::string(step), text, context);
    }
}

controls::ctlParamSite* clsViewBase::ParamSite() const {
    if (!m_Traits.HasParamSite) {
        return nullptr;
    }
    auto* extender = dynamic_cast<ui::Extender*>(Controls().Find("ctlParamSite1"));
    return extender ? extender->ObjectAs<controls::ctlParamSite>().get() : nullptr;
}

controls::ctlHeadline* clsViewBase::Headline() const {
    auto* extender = dynamic_cast<ui::Extender*>(Controls().Find("ctlHeadline"));
    return extender ? extender->ObjectAs<controls::ctlHeadline>().get() : nullptr;
}

ui::UserControl* clsViewBase::HelperControl(std::string_view name) const {
    auto* extender = dynamic_cast<ui::Extender*>(Controls().Find(name));
    return extender ? extender->Object().get() : nullptr;
}

void clsViewBase::ForEachHelper(const std::function<void(IViewHelperControl&)>& call) const {
    // The cyclic-refresh control comes before the read/write control in every step.
    const std::pair<bool, std::string_view> helpers[] = {{m_Traits.HasCycle, "ctlCycle1"},
                                                         {m_Traits.HasReadWrite, "ctlReadWrite1"}};
    for (const auto& [present, name] : helpers) {
        if (!present) {
            continue;
        }
        if (auto* helper = dynamic_cast<IViewHelperControl*>(HelperControl(name))) {
            call(*helper);
        }
    }
}

// ---- user-control events
// ---------------------------------------------------------------------------------------

void clsViewBase::UserControl_ReadProperties(const com::PropertyBag& bag) {
    if (m_Traits.PersistsBlockIndex) {
        m_BlockIndex = com::CInt(bag.ReadProperty("BlockIndex", com::Variant(int16_t{1})));
    }
    if (m_Traits.PersistsBlockType) {
        m_BlockType = com::CLng(bag.ReadProperty("BlockType", com::Variant(int32_t{1})));
    }
}

void clsViewBase::UserControl_WriteProperties(com::PropertyBag& bag) {
    if (m_Traits.PersistsBlockIndex) {
        bag.WriteProperty("BlockIndex", com::Variant(m_BlockIndex), com::Variant(int16_t{1}));
    }
    if (m_Traits.PersistsBlockType) {
        bag.WriteProperty("BlockType", com::Variant(m_BlockType), com::Variant(int32_t{1}));
    }
}

void clsViewBase::UserControl_EnterFocus() {
    if (m_InvokeId.empty()) {
        return;
    }
    if (const auto context = GetDTMContext()) {
        context->GUIManager().GUIGotFocus(m_InvokeId);
    }
    if (dynamic_cast<IPrivateNavigation*>(this)) {
        UserControl_Show();
    }
}

void clsViewBase::UserControl_ExitFocus() {
    if (m_InvokeId.empty()) {
        return;
    }
    if (const auto context = GetDTMContext()) {
        context->GUIManager().GUILostFocus(m_InvokeId);
    }
}

void clsViewBase::UserControl_Show() {
    // Pages follow a pending jump: the first call finds the control, the second, with the focus inside the
    // view, brings it into view.
    if (auto* page = dynamic_cast<IPrivateNavigation*>(this)) {
        if (page->IPrivateNavigation_ShowControl("", "")) {
            SetFocus();
            page->IPrivateNavigation_ShowControl("", "");
        }
    }
}

void clsViewBase::UserControl_AmbientChanged(const std::string& propertyName) {
    if (propertyName == "LocaleID" && !m_InvokeId.empty()) {
        InitLanguageDependedControls(datamodel::PrimaryLangId(AmbientLocaleID()));
    }
}

void clsViewBase::UserControl_Terminate() {
    TraceStep("-UserControl_Terminate", "", nullptr);
    if (m_InvokeId.empty()) {
        return;
    }
    try {
        if (const auto context = GetDTMContext()) {
            context->GUIManager().UnregisterGUI(m_InvokeId);
        }
    } catch (...) {
        // Unregistering is best effort while the control goes away.
    }
    m_DTM.reset();
    m_InvokeId.clear();
}

} // namespace views
