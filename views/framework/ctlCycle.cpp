#include "views/framework/ctlCycle.h"

#include "datamodel/LanguageHelpers.h"
#include "datamodel/clsDataElement.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/TransactionGroup.h"
#include "platform/ui/ViewDesign.h"
#include "views/framework/CycleControls.h"
#include "views/framework/LanguageCaptions.h"

#include <algorithm>

namespace views {

using platform::com::Variant;
using platform::runtime::ElementPtr;
namespace ui = platform::ui;

namespace {

constexpr const char* CycleClassName = "ctlCycle";

const Variant& DefaultBackColor() {
    static const Variant color(static_cast<int32_t>(ui::vbButtonFace));
    return color;
}

std::function<std::string()> Place(const char* event) {
    return [event] { return std::string(CycleClassName) + "-" + event; };
}

} // namespace

ctlCycle::ctlCycle() : UserControl(CycleClassName) {
    ui::LoadDesign(*this, HelperControlDesign(CycleClassName));
    m_Check = &Get<ui::CheckBox>("chkCycle");
    m_Timer = &Get<ui::Timer>("tmrCycle");
    m_Timer->Enabled(false);
    m_Check->Click.Connect([this] { CheckBoxChanged(); });
    m_Timer->Tick.Connect([this] { TimerTick(); });
}

ctlCycle::~ctlCycle() = default;

std::vector<ui::PropertySpec> ctlCycle::DesignKeys() {
    return {ui::DesignKey("BackColor", ui::PropType::Color), ui::DesignKey("Interval", ui::PropType::Long),
            ui::DesignKey("AutomateDynamicIcons", ui::PropType::Boolean)};
}

void ctlCycle::BackColor(ui::OleColor color) {
    if (color != UserControl::BackColor()) {
        UserControl::BackColor(color);
        m_Check->BackColor(color);
    }
}

int32_t ctlCycle::Interval() const {
    return m_Timer->Interval();
}

void ctlCycle::Interval(int32_t ms) {
    m_Timer->Interval(ms);
}

void ctlCycle::AutomateDynamicIcons(bool value) {
    if (value != m_AutomateDynamicIcons) {
        m_AutomateDynamicIcons = value;
        PropertyChanged("AutomateDynamicIcons");
    }
}

bool ctlCycle::TimerEnabled() const {
    return m_Timer->Enabled();
}

int16_t ctlCycle::CyclicRefresh() const {
    return m_Check->Value();
}

void ctlCycle::UserControl_InitProperties() {
    UserControl::BackColor(ui::vbButtonFace);
    m_Check->BackColor(ui::vbButtonFace);
    m_Timer->Interval(DefaultInterval);
    m_AutomateDynamicIcons = false;
}

void ctlCycle::UserControl_ReadProperties(const platform::com::PropertyBag& bag) {
    const auto color =
        static_cast<ui::OleColor>(platform::com::CLng(bag.ReadProperty("BackColor", DefaultBackColor())));
    UserControl::BackColor(color);
    m_Check->BackColor(color);
    m_Timer->Interval(platform::com::CLng(bag.ReadProperty("Interval", Variant(DefaultInterval))));
    m_AutomateDynamicIcons =
        platform::com::CBool(bag.ReadProperty("AutomateDynamicIcons", Variant::Boolean(false)));
}

void ctlCycle::UserControl_WriteProperties(platform::com::PropertyBag& bag) {
    bag.WriteProperty("BackColor", Variant(static_cast<int32_t>(UserControl::BackColor())),
                      DefaultBackColor());
    bag.WriteProperty("Interval", Variant(m_Timer->Interval()), Variant(DefaultInterval));
    bag.WriteProperty("AutomateDynamicIcons", Variant::Boolean(m_AutomateDynamicIcons),
                      Variant::Boolean(false));
}

void ctlCycle::UserControl_Resize() {
    m_Check->Move(0, 0, ScaleWidth(), ScaleHeight());
}

void ctlCycle::UserControl_Terminate() {
    MarkDynamicParameters(false);
}

void ctlCycle::Init(const std::shared_ptr<platform::runtime::DTMContext>& context, int16_t cycleMode) {
    m_Context = context;
    m_TransGrp = platform::runtime::NewTransGrp();
    if (m_Context) {
        m_TransGrp->Init(*m_Context);
    }
    m_CycleBusy = false;
    m_DynamicRequests.reset();
    if (!m_Context) {
        return;
    }
    if (cycleMode == scmStart ||
        (cycleMode == scmStartIfConnected && m_Context->CommManager().Communication() != nullptr)) {
        // Runs the checked handling at once, inside Init.
        m_Check->Value(ui::vbChecked);
    }
}

void ctlCycle::IViewHelperControl_Init(const std::shared_ptr<platform::runtime::DTMContext>& context,
                                       int32_t mode) {
    // A mode outside the enumeration starts nothing, as the third mode does.
    Init(context, mode >= 0 && mode <= 2 ? static_cast<int16_t>(mode) : int16_t{2});
}

void ctlCycle::SetLanguage(int32_t languageId) {
    (void)languageId;
    if (m_Context) {
        SetControlsLanguage(*m_Context, std::string(CycleClassName) + "_", Controls());
    }
}

void ctlCycle::SetCyclicRefresh(int32_t newCyclicRefresh) {
    // Callers outside the system pass any number for "off"; the box holds only 0, 1 and 2.
    const int16_t value = newCyclicRefresh == ui::vbChecked || newCyclicRefresh == ui::vbGrayed
                              ? static_cast<int16_t>(newCyclicRefresh)
                              : int16_t{ui::vbUnchecked};
    if (m_Check->Value() != value) {
        m_Check->Value(value);
    }
}

void ctlCycle::EnableControls(bool bEnable) {
    m_Check->Enabled(bEnable);
}

void ctlCycle::ChangeRequests() {
    if (m_TransGrp && m_Check->Value() == ui::vbChecked) {
        OnAddRequests.Raise(Place("OnAddRequests"), m_TransGrp);
    }
}

void ctlCycle::Clear() {
    if (!m_TransGrp) {
        return;
    }
    m_Check->Value(ui::vbUnchecked);
    m_TransGrp->Exit();
    MarkDynamicParameters(false);
}

void ctlCycle::CheckBoxChanged() {
    if (!m_Context || !m_TransGrp) {
        return;
    }
    if (m_Check->Value() == ui::vbChecked) {
        if (m_TransGrp->Busy() != 0) {
            // The run of before the box was cleared still goes on. The box stays checked without a cycle
            // until it is switched off and on again; the run's late completion must not start a cycle
            // on the group whose requests were dropped when the box was cleared.
            m_CycleBusy = false;
            return;
        }
        if (m_TransGrp->OpenConnection() != 0) {
            m_Check->Value(ui::vbUnchecked);
            ShowMessage("error_at_connect");
            return;
        }
        OnAddRequests.Raise(Place("OnAddRequests"), m_TransGrp);
        MarkDynamicParameters(true);
        ClearCycleStatusFlags();
        // A handler may have switched the cycle off meanwhile; then nothing starts.
        if (m_Check->Value() == ui::vbChecked) {
            m_Timer->Enabled(false);
            m_CycleBusy = false;
            if (StartCycle()) {
                OnCycleClick.Raise(Place("OnCycleClick"), m_Check->Value());
            }
        }
    } else {
        OnCycleClick.Raise(Place("OnCycleClick"), m_Check->Value());
        StopCycle();
        ClearCycleStatusFlags();
    }
}

bool ctlCycle::StartCycle() {
    if (!m_TransGrp || m_Check->Value() != ui::vbChecked || m_CycleBusy || m_Timer->Enabled()) {
        return false;
    }
    m_CycleBusy = true;
    const int32_t rc = m_TransGrp->Start(
        std::dynamic_pointer_cast<platform::runtime::IPrivateProcess>(shared_from_this()), false, false);
    if (rc == 0 || rc == 6) {
        // The interval counts from this start.
        m_Timer->Enabled(true);
        return true;
    }
    m_Check->Value(ui::vbUnchecked);
    m_CycleBusy = false;
    ShowMessage("cannot_read_device_data");
    return false;
}

void ctlCycle::StopCycle() {
    if (!m_TransGrp) {
        return;
    }
    OnRemoveRequests.Raise(Place("OnRemoveRequests"), m_TransGrp);
    MarkDynamicParameters(false);
    m_TransGrp->Close();
    m_Timer->Enabled(false);
    // m_CycleBusy stays: a completion still outstanding clears it and then finds the box unchecked.
}

void ctlCycle::TimerTick() {
    m_Timer->Enabled(false);
    StartCycle();
}

void ctlCycle::IPrivateProcess_OnProcessProgress(const std::string& invokeId, const Variant& progress) {
    (void)invokeId;
    (void)progress;
}

void ctlCycle::IPrivateProcess_OnProcessFinished(const std::string& invokeId, const Variant& result) {
    (void)result;
    if (m_TransGrp && m_TransGrp->IsOwnInvokeId(invokeId) && m_CycleBusy) {
        m_CycleBusy = false;
        StartCycle();
    }
}

std::vector<ElementPtr> ctlCycle::ExpandRecords(const std::vector<ElementPtr>& elements) const {
    std::vector<ElementPtr> expanded;
    for (const ElementPtr& item : elements) {
        auto element = std::dynamic_pointer_cast<datamodel::clsDataElement>(item);
        if (!element) {
            continue;
        }
        if (element->Name.empty() || element->Name.back() != '/') {
            expanded.push_back(element);
            continue;
        }
        // The container answers the record node itself with its members; the mark belongs to the
        // members, which are what the parameter controls show.
        for (const ElementPtr& member : m_Context->Parameters().GetElements(element->Name)) {
            if (member != item && std::dynamic_pointer_cast<datamodel::clsDataElement>(member)) {
                expanded.push_back(member);
            }
        }
    }
    return expanded;
}

void ctlCycle::MarkDynamicParameters(bool bAdd) {
    if (!m_AutomateDynamicIcons || !m_Context || !m_TransGrp) {
        return;
    }
    std::vector<ElementPtr> requests;
    if (bAdd) {
        if (m_DynamicRequests) {
            return; // marked already: a repeated start must not count twice
        }
        requests = m_Context->CommManager().GetProcessedElements(m_TransGrp->InvokeId());
        m_DynamicRequests = requests;
    } else {
        if (!m_DynamicRequests) {
            return;
        }
        requests = std::move(*m_DynamicRequests);
        m_DynamicRequests.reset();
    }
    const int16_t step = bAdd ? 1 : -1;
    for (const ElementPtr& item : ExpandRecords(requests)) {
        auto element = std::static_pointer_cast<datamodel::clsDataElement>(item);
        element->DynamicCounter = static_cast<int16_t>(element->DynamicCounter + step);
        element->ParamDynamic(element->DynamicCounter != 0);
        m_Context->GUIManager().NotifyParameterChanged(item, "");
    }
}

void ctlCycle::ClearCycleStatusFlags() {
    if (!m_Context || !m_TransGrp) {
        return;
    }
    const auto elements = m_Context->CommManager().GetProcessedElements(m_TransGrp->InvokeId());
    for (const ElementPtr& item : ExpandRecords(elements)) {
        std::static_pointer_cast<datamodel::clsDataElement>(item)->ClearStatusFlag(CycleStatusFlag);
    }
}

void ctlCycle::ShowMessage(const char* key) {
    m_Context->MsgBox(datamodel::GetLangText(*m_Context, key), 0);
}

} // namespace views
