#include "views/online/ctlArchive.h"

#include "datamodel/TraceHelpers.h"
#include "datamodel/clsDataElement.h"
#include "datamodel/clsParamLink.h"
#include "dtm/DTMState.h"
#include "platform/com/ComError.h"
#include "platform/controls/ArchiveObject.h"
#include "platform/controls/NavigationPanes.h"
#include "platform/controls/ctlDTMArchive.h"
#include "platform/controls/ctlParamSite.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataElement.h"

#include <exception>
#include <string>

namespace views {

namespace com = platform::com;
namespace controls = platform::controls;
namespace runtime = platform::runtime;
namespace ui = platform::ui;

namespace {

constexpr int32_t errObjectVariableNotSet = 91;
constexpr std::string_view ArchiveControlName = "ctlDTMArchive";

// The range within which a flow sample is recorded; the display range is left to the archive control.
constexpr double CurveRangeHigh = 100000.0;
constexpr double CurveRangeLow = -100000.0;

ViewTraits ArchiveTraits() {
    ViewTraits traits;
    traits.LinkOnlineMode = true;
    return traits;
}

std::shared_ptr<datamodel::clsDataElement> DataElement(const runtime::ElementPtr& element,
                                                       std::string_view className) {
    auto data = std::dynamic_pointer_cast<datamodel::clsDataElement>(element);
    if (!data) {
        throw com::ComError(errObjectVariableNotSet, "Object variable not set", std::string(className));
    }
    return data;
}

} // namespace

const std::array<ctlArchive::CurveRow, 2> ctlArchive::CurveRows = {{
    {"TRANS/1/FlowVarAr/MASS_FLOW/Value", "TRANS/1/FlowVarAr/MASS_FLOW_HI_LIMIT",
     "TRANS/1/FlowVarAr/MASS_FLOW_LO_LIMIT", "TRANS/1/FlowVarAr/MASS_FLOW/", 0},
    {"TRANS/1/FlowVarAr/VOLUME_FLOW/Value", "TRANS/1/FlowVarAr/VOLUME_FLOW_HI_LIMIT",
     "TRANS/1/FlowVarAr/VOLUME_FLOW_LO_LIMIT", "TRANS/1/FlowVarAr/VOLUME_FLOW/", 1},
}};

ctlArchive::ctlArchive() : clsViewBase(ClassNameText, ArchiveTraits()) {
    m_CycleStateConnection =
        Archive().CycleStateChanged.Connect([this](int16_t state) { ArchiveCycleStateChanged(state); });
}

ctlArchive::~ctlArchive() {
    // The archive control may be held elsewhere beyond this page; its event must not call back into it.
    if (auto* extender = dynamic_cast<ui::Extender*>(Controls().Find(ArchiveControlName))) {
        if (auto archive = extender->ObjectAs<controls::ctlDTMArchive>()) {
            archive->CycleStateChanged.Disconnect(m_CycleStateConnection);
        }
    }
}

controls::ctlDTMArchive& ctlArchive::Archive() const {
    auto archive = Get<ui::Extender>(ArchiveControlName).ObjectAs<controls::ctlDTMArchive>();
    if (!archive) {
        throw com::ComError::TypeMismatch(std::string(ArchiveControlName));
    }
    return *archive;
}

// ---- IPrivateGUICycle ------------------------------------------------------------------------------------

void ctlArchive::IPrivateGUICycle_SetCyclicRefresh(int32_t mode) {
    const auto context = GetDTMContext();
    if (mode == 1) {
        TraceStep("-IPrivateGUICycle_SetCyclicRefresh", "Cycle refresh turned on", context.get());
        Archive().Start();
    } else {
        TraceStep("-IPrivateGUICycle_SetCyclicRefresh", "Cycle refresh turned off", context.get());
        Archive().Stop();
    }
}

void ctlArchive::IPrivateGUICycle_SetCycleTime(int32_t milliseconds) {
    Archive().CycleTime(milliseconds);
}

void ctlArchive::ArchiveCycleStateChanged(int16_t state) {
    // Outside a navigation view there is no pane to tell; a state the pane refuses is dropped as well.
    try {
        if (auto* host = dynamic_cast<controls::IHasNavigationPanes*>(ParentView())) {
            host->NavigationPanes().dtmInfo().Cycle().CyclicRefresh(state);
        }
    } catch (const std::exception&) {
    }
}

// ---- archive ---------------------------------------------------------------------------------------------

void ctlArchive::InitArchive() {
    const auto context = GetDTMContext();
    TraceStep("-InitArchive", "", context.get());
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    const auto state = std::dynamic_pointer_cast<dtm::DTMState>(context->DTMState());
    if (!state || !state->Archive) {
        throw com::ComError(errObjectVariableNotSet, "The instance state holds no archive object",
                            ClassName());
    }
    controls::ArchiveObject& archiveObject = *state->Archive;
    // A mask that was never set is rebuilt from the enabled curves; any other value, 0 included, is the
    // user's choice from an earlier opening and stays.
    const bool rebuildMask = archiveObject.CheckCurveEnabled() == controls::ArchiveObject::CurveMaskUnset;
    if (rebuildMask) {
        archiveObject.CheckCurveEnabled(0);
    }

    auto& parameters = context->Parameters();
    controls::ArchiveCurves curves;
    const int16_t count = Archive().CurveCount();
    for (int16_t i = 1; i <= count; ++i) {
        auto curve = std::make_shared<controls::ArchiveCurve>();
        if (static_cast<std::size_t>(i) <= CurveRows.size()) {
            const CurveRow& row = CurveRows[static_cast<std::size_t>(i - 1)];
            curve->ValueElement(parameters.GetElement(row.valuePath));
            curve->CurveNumber(row.curveNumber);
            curve->Enabled(true);
            curve->SetCurveRange(CurveRangeHigh, CurveRangeLow, 0.0, 0.0);
            curve->HighLimitElement(parameters.GetElement(row.highLimitPath));
            curve->LowLimitElement(parameters.GetElement(row.lowLimitPath));
            if (auto record = parameters.GetElement(row.recordPath)) {
                curve->ElementList().Add(record, "");
            }
        }
        if (!curve->ValueElement()) {
            continue;
        }
        const std::string key = curve->ValueElement()->IPrivateDataElement_Name();
        curve->DisplayFormat(DataElement(parameters.GetElement(key), ClassName())->ValueFormat);
        curve->CurveIndex(static_cast<int16_t>(i - 1));
        if (rebuildMask && curve->Enabled() && i <= 32) {
            archiveObject.CheckCurveEnabled(static_cast<int32_t>(
                static_cast<uint32_t>(archiveObject.CheckCurveEnabled()) | (uint32_t{1} << (i - 1))));
        }
        curves.Add(curve, key);
    }

    Archive().LegendVisible(false);
    Archive().PropertyColumnVisible(false);
    Archive().Init(context, curves, state->Archive);
}

void ctlArchive::UpdateCurves(const runtime::ElementPtr& element) {
    const auto context = GetDTMContext();
    TraceStep("-UpdateCurves", "", context.get());
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    for (const controls::ArchiveCurvePtr& curve : Archive().Curves()) {
        if (!curve->ValueElement()) {
            continue;
        }
        const runtime::ElementPtr current =
            context->Parameters().GetElement(curve->ValueElement()->IPrivateDataElement_Name());
        if (element && current != element) {
            continue;
        }
        const auto data = DataElement(current, ClassName());
        curve->CurveCaption(data->Label);
        curve->UnitText(data->UnitString(*context));
    }
}

// ---- pattern procedures
// ------------------------------------------------------------------------------------

void ctlArchive::InitControls() {
    const auto context = GetDTMContext();
    TraceStep("-InitControls", "", context.get());
    InitArchive();
    auto link = std::make_shared<datamodel::clsParamLink>();
    SetupParamLink(*link);
    Get<ui::Extender>("ctlParamSite1").ObjectAs<controls::ctlParamSite>()->Init(context, m_InvokeId, link);
    // Unlike the other pages the lock state is passed on either way, so that the archive control is told
    // it too.
    EnableControls(!context->GUIManager().IsLocked());
    InitLanguageDependedControls(context->GUIManager().LanguageId());
    ForwardParameterSetChanged();
    if (auto* help = Controls().Find("ctlParamHelp1")) {
        help->ZOrder(0);
    }
    Archive().Start();
}

void ctlArchive::InitLanguageDependedControls(int32_t languageId) {
    clsViewBase::InitLanguageDependedControls(languageId);
    UpdateCurves(nullptr);
    Archive().SetLanguage(languageId);
}

bool ctlArchive::ExitControls() {
    TraceStep("-ExitControls", "", GetDTMContext().get());
    Archive().Exit();
    if (auto* site = ParamSite()) {
        site->Exit();
    }
    return true;
}

void ctlArchive::ForwardParameterChanged(const runtime::ElementPtr& element) {
    clsViewBase::ForwardParameterChanged(element);
    UpdateCurves(element);
    Archive().ParameterChanged(element);
}

void ctlArchive::ForwardParameterSetChanged() {
    clsViewBase::ForwardParameterSetChanged();
    UpdateCurves(nullptr);
    Archive().ParameterSetChanged();
}

void ctlArchive::EnableControls(bool enable) {
    clsViewBase::EnableControls(enable);
    Archive().EnableControls(enable);
}

void ctlArchive::UserControl_Resize() {
    auto& archive = Get<ui::Extender>(ArchiveControlName);
    if (!m_Resize) {
        // The first size is the reference: the margins the design gives are kept from now on.
        m_Resize = std::make_unique<clsCtlResize>();
        m_Resize->Add(*this, archive);
        return;
    }
    m_Resize->Resize(*this, archive, crmBoth);
}

} // namespace views
