#include "views/framework/ctlStatus.h"

#include "datamodel/DataModelHelpers.h"
#include "datamodel/LanguageHelpers.h"
#include "datamodel/clsDataElement.h"
#include "platform/controls/ctlParamSite.h"
#include "platform/runtime/DTMContext.h"
#include "views/framework/ctlCycle.h"

#include <vector>

namespace views {

using platform::com::Variant;
using platform::runtime::ElementPtr;
namespace ui = platform::ui;

namespace {

constexpr const char* StatusClassName = "ctlStatus";

ViewTraits StatusTraits() {
    ViewTraits traits;
    traits.LockOnInit = false;
    traits.HasHelp = false;
    traits.MayBeMainView = false;
    traits.HidesOnRelease = false;
    return traits;
}

// The value a diagnosis without any bit set has: for an array, one of the same upper bound whose entries
// are all empty (an empty entry equals a zero); otherwise the number 0.
Variant NoDiagnosis(const Variant& deviceValue) {
    if (deviceValue.IsArray()) {
        const int32_t upper = deviceValue.UBound();
        return Variant::Array(std::vector<Variant>(static_cast<std::size_t>(upper < 0 ? 0 : upper + 1)), 0);
    }
    return Variant(int32_t{0});
}

} // namespace

ctlStatus::ctlStatus() : clsViewBase(StatusClassName, StatusTraits()) {
    Wire();
}

ctlStatus::ctlStatus(std::string_view designText, const ui::KindRegistry& kinds)
    : clsViewBase(StatusClassName, StatusTraits(), designText, kinds) {
    Wire();
}

ctlStatus::~ctlStatus() = default;

void ctlStatus::Wire() {
    m_Bar = &Get<ui::StatusBar>("stbar");
    m_Images = &Get<ui::ImageList>("imgList");
    m_CycleExtender = &Controls().Item("ctlCycle");
    ctlCycle& cycle = Cycle();
    cycle.OnAddRequests.Connect([this](const TransGrpPtr& group) { CycleAddRequests(group); });
    cycle.OnRemoveRequests.Connect([this](const TransGrpPtr& group) { CycleRemoveRequests(group); });
}

std::vector<ui::PropertySpec> ctlStatus::DesignKeys() {
    return {ui::DesignKey("CyclicRefresh", ui::PropType::Boolean)};
}

ctlCycle& ctlStatus::Cycle() const {
    auto* extender = dynamic_cast<ui::Extender*>(m_CycleExtender);
    auto* cycle = extender != nullptr ? dynamic_cast<ctlCycle*>(extender->Object().get()) : nullptr;
    if (cycle == nullptr) {
        throw platform::com::ComError::TypeMismatch("ctlCycle");
    }
    return *cycle;
}

// ---- properties -----------------------------------------------------------------------------------------

bool ctlStatus::CyclicRefresh() {
    TraceStep("-Get CyclicRefresh", "", GetDTMContext().get());
    return m_CyclicRefresh;
}

void ctlStatus::CyclicRefresh(bool value) {
    TraceStep("-Let CyclicRefresh", "", GetDTMContext().get());
    if (value != m_CyclicRefresh) {
        m_CyclicRefresh = value;
        ShowCyclePanels();
        PropertyChanged("CyclicRefresh");
    }
}

void ctlStatus::AddRequests() {
    TraceStep("-AddRequests", "", GetDTMContext().get());
    if (m_CyclicRefresh) {
        Cycle().SetCyclicRefresh(1);
    }
}

void ctlStatus::RemoveRequests() {
    TraceStep("-RemoveRequests", "", GetDTMContext().get());
    if (m_CyclicRefresh) {
        Cycle().SetCyclicRefresh(0);
    }
}

void ctlStatus::UserControl_InitProperties() {
    m_CyclicRefresh = true;
    ShowCyclePanels();
}

void ctlStatus::UserControl_ReadProperties(const platform::com::PropertyBag& bag) {
    clsViewBase::UserControl_ReadProperties(bag);
    m_CyclicRefresh = platform::com::CBool(bag.ReadProperty("CyclicRefresh", Variant::Boolean(true)));
    ShowCyclePanels();
}

void ctlStatus::UserControl_WriteProperties(platform::com::PropertyBag& bag) {
    clsViewBase::UserControl_WriteProperties(bag);
    bag.WriteProperty("CyclicRefresh", Variant::Boolean(m_CyclicRefresh));
}

void ctlStatus::UserControl_Resize() {
    // The bar lies along the whole strip, as a bar aligned to its form does.
    m_Bar->Move(0, 0, ScaleWidth(), ScaleHeight());
    Layout();
}

// ---- the view pattern
// --------------------------------------------------------------------------------------

void ctlStatus::InitControls() {
    // The base binds the site (with a link on which nothing is set), sets the language and forwards the
    // whole set; the strip queries no lock state and calls no help control (its traits).
    clsViewBase::InitControls();
    InitStatusControls();
    if (m_CyclicRefresh) {
        Cycle().Init(GetDTMContext(), scmStartIfConnected);
    }
}

void ctlStatus::InitLanguageDependedControls(int32_t languageId) {
    clsViewBase::InitLanguageDependedControls(languageId);
    if (m_CyclicRefresh) {
        Cycle().SetLanguage(languageId);
    }
    InitStatusLanguage();
    Layout();
}

bool ctlStatus::ExitControls() {
    clsViewBase::ExitControls();
    if (m_CyclicRefresh) {
        Cycle().Clear();
    }
    return true;
}

void ctlStatus::ForwardParameterChanged(const ElementPtr& element) {
    clsViewBase::ForwardParameterChanged(element);
    if (!element) {
        return;
    }
    const std::string name = element->IPrivateDataElement_Name();
    if (name == DiagnosisPath) {
        UpdateDiagnosisPanel(element);
    }
    if (name == DataStatusPath) {
        UpdateStatusPanels();
    }
}

void ctlStatus::ForwardParameterSetChanged() {
    clsViewBase::ForwardParameterSetChanged();
    UpdateStatusPanels();
}

// ---- the embedded cycle
// ------------------------------------------------------------------------------------

void ctlStatus::CycleAddRequests(const TransGrpPtr& group) {
    TraceStep("-ctlCycle_OnAddRequests", "", GetDTMContext().get());
    if (m_CyclicRefresh) {
        OnAddDiagnoseRequests.Raise([] { return std::string(StatusClassName) + "-OnAddDiagnoseRequests"; },
                                    group);
        OnAddCycleRequests.Raise([] { return std::string(StatusClassName) + "-OnAddCycleRequests"; }, group);
        SetPicture("ctlCycle", "k_ok");
    }
}

void ctlStatus::CycleRemoveRequests(const TransGrpPtr& group) {
    TraceStep("-ctlCycle_OnRemoveRequests", "", GetDTMContext().get());
    if (m_CyclicRefresh) {
        OnRemoveRequests.Raise([] { return std::string(StatusClassName) + "-OnRemoveRequests"; }, group);
        SetPicture("pnlDiagnosis", "k_empty");
        SetPicture("ctlCycle", "k_diagErr");
    }
}

// ---- panels
// ------------------------------------------------------------------------------------------------

void ctlStatus::SetPicture(std::string_view panelKey, std::string_view imageKey) {
    m_Bar->Panels().Item(panelKey)->Picture(m_Images->Picture(imageKey));
}

std::string ctlStatus::KeyText(std::string_view key) {
    auto context = GetDTMContext();
    if (!context) {
        return {};
    }
    platform::runtime::Dictionary& dictionary = context->Dictionary();
    const std::string text = platform::com::CStr(dictionary.GetValue("keys", std::string(key), "text"));
    return datamodel::ResolveTextRefs(text, *context, dictionary.GetNode("keys"));
}

std::string ctlStatus::ConnectionText() {
    auto context = GetDTMContext();
    const bool online = context && context->CommManager().OnlineState();
    return KeyText(online ? "key_connected" : "key_notConnected");
}

void ctlStatus::InitStatusControls() {
    TraceStep("-InitStatusControls", "", GetDTMContext().get());
    SetPicture("pnlOnOffline", "k_empty");
    SetPicture("pnlDiagnosis", "k_empty");
    UpdateStatusPanels();
    if (m_CyclicRefresh) {
        SetPicture("ctlCycle", "k_diagErr");
    }
    ShowCyclePanels();
}

void ctlStatus::UpdateStatusPanels() {
    auto context = GetDTMContext();
    if (!context) {
        return;
    }
    const bool online = context->CommManager().OnlineState();
    m_Bar->Panels().Item("pnlOnOffline")->Text(KeyText(online ? "key_connected" : "key_notConnected"));
    SetPicture("pnlOnOffline", online ? "k_ok" : "k_empty");
    Layout();

    const ElementPtr dataStatus = context->Parameters().GetElement(std::string(DataStatusPath));
    const Variant value = dataStatus ? dataStatus->IPrivateDataElement_TransientValue() : Variant();
    const char* picture = "k_mixed";
    if (platform::com::IsNumeric(value)) {
        const double v = platform::com::CDbl(value);
        picture = v == 0 ? "k_saved" : v == 1 ? "k_online" : v == 2 ? "k_changed" : "k_mixed";
    }
    SetPicture("pnlParamChange", picture);
}

void ctlStatus::UpdateDiagnosisPanel(const ElementPtr& element) {
    auto data = std::dynamic_pointer_cast<datamodel::clsDataElement>(element);
    const Variant deviceValue = element->IPrivateDataElement_DeviceValue();
    const int32_t flags = data ? data->StatusFlags() : element->IPrivateDataElement_StatusFlags();
    const char* picture = "k_diagErr";
    if ((flags & CommErrorFlags) != 0) {
        picture = "k_commErr";
    } else if (deviceValue.IsEmpty()) {
        picture = "k_empty";
    } else if (datamodel::VariantsEqual(deviceValue, NoDiagnosis(deviceValue))) {
        picture = "k_ok";
    }
    SetPicture("pnlDiagnosis", picture);
}

void ctlStatus::InitStatusLanguage() {
    TraceStep("-InitStatusLanguage", "", GetDTMContext().get());
    m_Bar->Panels().Item("pnlOnOffline")->Text(ConnectionText());
    m_Bar->Panels().Item("pnlDiagnosis")->Text(KeyText("ctlStatus_stbar_panel_3"));
    m_Bar->Panels().Item("pnlParamChange")->Text(KeyText("ctlStatus_stbar_panel_4"));
    Layout();
}

void ctlStatus::ShowCyclePanels() {
    m_Bar->Panels().Item("pnlDiagnosis")->Visible(m_CyclicRefresh);
    m_Bar->Panels().Item("ctlCycle")->Visible(m_CyclicRefresh);
    m_CycleExtender->Visible(m_CyclicRefresh);
}

void ctlStatus::Layout() {
    const float p4 = ScaleX(4);
    const float p2 = ScaleX(2);
    const float imageWidth = m_Images->Picture("k_ok")->Width();
    auto& panels = m_Bar->Panels();
    const auto& online = panels.Item("pnlOnOffline");
    online->Width(TextWidth(online->Text()) + p4 + imageWidth);
    const auto& diagnosis = panels.Item("pnlDiagnosis");
    diagnosis->Width(TextWidth(diagnosis->Text()) + p4 + imageWidth);
    const auto& cyclePanel = panels.Item("ctlCycle");
    const float top = m_Bar->Top() + (m_Bar->Height() - m_CycleExtender->Height() + ScaleY(2)) / 2;
    const float left = m_Bar->PanelLeft(*cyclePanel) + p2 + imageWidth;
    m_CycleExtender->Move(left, top);
    cyclePanel->Width(m_CycleExtender->Width() + 2 * p2 + imageWidth);
}

} // namespace views
