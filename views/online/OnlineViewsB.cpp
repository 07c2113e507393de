#include "views/online/OnlineViewsB.h"

#include "blocks/tables/DataModel_P3_FB_AI.h"
#include "datamodel/clsDataElement.h"
#include "platform/com/Variant.h"
#include "platform/controls/NavigationPanes.h"
#include "platform/controls/ctlParameter.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/Parameters.h"
#include "platform/ui/StdControls.h"
#include "views/framework/ctlCycle.h"
#include "views/framework/ctlReadWrite.h"
#include "views/online/ctlDiagBlockInfo.h"
#include "views/online/ctlDiagOView.h"
#include "views/online/ctlMeasOutOView.h"

#include <exception>
#include <functional>
#include <utility>

namespace views {

namespace com = platform::com;
namespace controls = platform::controls;
namespace runtime = platform::runtime;
namespace ui = platform::ui;

namespace {

ViewTraits ReadOnlyPageTraits(bool hasCycle) {
    ViewTraits traits;
    traits.LinkOnlineMode = true;
    traits.HasCycle = hasCycle;
    traits.HasReadWrite = true;
    return traits;
}

template <class Helper> Helper* FindHelper(const ui::UserControl& view, std::string_view name) {
    if (auto* extender = dynamic_cast<ui::Extender*>(view.Controls().Find(name))) {
        return extender->ObjectAs<Helper>().get();
    }
    return nullptr;
}

template <class View> void RegisterView(com::ClassRegistry& classes, ui::KindRegistry& kinds) {
    const std::string name = View::ClassNameText;
    const std::function<ui::UserControlPtr()> factory = [] { return std::make_shared<View>(); };
    kinds.Register(ui::UserControlKind(name, factory, {}, std::string(com::ProgIdPrefix) + name));
    classes.Register(name, [] { return std::make_shared<View>(); });
}

} // namespace

clsReadOnlyOnlinePage::clsReadOnlyOnlinePage(std::string className, PageOptions options)
    : clsViewBase(std::move(className), ReadOnlyPageTraits(options.HasCycle)), m_Options(std::move(options)) {
    if (!m_Options.AIRowLabel.empty()) {
        m_AIRowDesignCaption = Get<ui::Label>(m_Options.AIRowLabel).Caption();
    }
    const bool hasCycle = m_Options.HasCycle;
    if (auto* readWrite = ReadWrite()) {
        readWrite->OnAddReadRequests.Connect(
            [this](const TransGrpPtr& group) { ctlReadWrite1_OnAddReadRequests(group); });
    }
    if (auto* cycle = hasCycle ? Cycle() : nullptr) {
        cycle->OnAddRequests.Connect([this](const TransGrpPtr& group) { ctlCycle1_OnAddRequests(group); });
        cycle->OnCycleClick.Connect([this](int16_t value) { ctlCycle1_OnCycleClick(value); });
    }
}

ctlCycle* clsReadOnlyOnlinePage::Cycle() const {
    return Traits().HasCycle ? FindHelper<ctlCycle>(*this, "ctlCycle1") : nullptr;
}

ctlReadWrite* clsReadOnlyOnlinePage::ReadWrite() const {
    return FindHelper<ctlReadWrite>(*this, "ctlReadWrite1");
}

void clsReadOnlyOnlinePage::AddViewRequests(runtime::TransGrp& group) {
    const auto context = GetDTMContext();
    if (!context) {
        return;
    }
    for (const std::string& path : RequestPaths(*context)) {
        if (auto element = context->Parameters().GetElement(path)) {
            group.AddRequest(element, false);
        }
    }
}

void clsReadOnlyOnlinePage::ctlCycle1_OnAddRequests(const TransGrpPtr& group) {
    TraceStep("-ctlCycle1_OnAddRequests", "", GetDTMContext().get());
    if (group) {
        AddViewRequests(*group);
    }
}

void clsReadOnlyOnlinePage::ctlReadWrite1_OnAddReadRequests(const TransGrpPtr& group) {
    TraceStep("-ctlReadWrite1_OnAddReadRequests", "", GetDTMContext().get());
    if (group) {
        AddViewRequests(*group);
    }
}

void clsReadOnlyOnlinePage::ctlCycle1_OnCycleClick(int16_t newCyclicRefresh) {
    TraceStep("-ctlCycle1_OnCycleClick", "", GetDTMContext().get());
    // Only the navigation control offers the info pane; any other host, or a value its pane refuses,
    // leaves the refresh as it is without a message.
    try {
        if (auto* host = dynamic_cast<controls::IHasNavigationPanes*>(ParentView())) {
            host->NavigationPanes().dtmInfo().Cycle().CyclicRefresh(newCyclicRefresh);
        }
    } catch (const std::exception&) {
    }
}

void clsReadOnlyOnlinePage::SetCyclicRefresh(int32_t mode) {
    TraceStep("-IPrivateGUICycle_SetCyclicRefresh",
              mode == 1 ? "Cycle refresh turned on" : "Cycle refresh turned off", GetDTMContext().get());
    if (auto* cycle = Cycle()) {
        cycle->SetCyclicRefresh(mode);
    }
}

void clsReadOnlyOnlinePage::SetCycleTime(int32_t milliseconds) {
    if (auto* cycle = Cycle()) {
        cycle->Interval(milliseconds);
    }
}

bool clsReadOnlyOnlinePage::IPrivateGUIReadWriteSaveLoad_ReadParameter() {
    TraceStep("-IPrivateGUIReadWriteSaveLoad_ReadParameter", "", GetDTMContext().get());
    auto* readWrite = ReadWrite();
    return readWrite != nullptr && readWrite->ReadParameter();
}

void clsReadOnlyOnlinePage::MarkParameterControls() {
    for (const auto& control : Controls()) {
        if (!IsParameterControl(*control)) {
            continue;
        }
        if (auto parameter = static_cast<ui::Extender&>(*control).ObjectAs<controls::ctlParameter>()) {
            parameter->ControlType(controls::pctSingleValue);
        }
    }
}

void clsReadOnlyOnlinePage::InitLanguageDependedControls(int32_t languageId) {
    if (!m_Options.AIRowLabel.empty()) {
        Get<ui::Label>(m_Options.AIRowLabel).Caption(m_AIRowDesignCaption);
    }
    clsViewBase::InitLanguageDependedControls(languageId);
    AppendAIChannelText();
}

void clsReadOnlyOnlinePage::ForwardParameterSetChanged() {
    clsViewBase::ForwardParameterSetChanged();
    if (m_Options.MarksParameterControls) {
        MarkParameterControls();
    }
}

void clsReadOnlyOnlinePage::AppendAIChannelText() {
    const auto context = GetDTMContext();
    if (m_Options.AIRowLabel.empty() || !context) {
        return;
    }
    const auto channel = std::dynamic_pointer_cast<datamodel::clsDataElement>(
        context->Parameters().GetElement(blocks::tables::GetAIBlockPathPrefix(1) + "CHANNEL"));
    if (!channel) {
        return;
    }
    auto& label = Get<ui::Label>(m_Options.AIRowLabel);
    label.Caption(label.Caption() + channel->GetStrValueFromIdxList(com::CLng(channel->TransientValue)));
}

void RegisterOnlineViewsB(com::ClassRegistry& classes, ui::KindRegistry& kinds) {
    RegisterView<ctlMeasOutOView>(classes, kinds);
    RegisterView<ctlDiagOView>(classes, kinds);
    RegisterView<ctlDiagBlockInfo>(classes, kinds);
}

} // namespace views
