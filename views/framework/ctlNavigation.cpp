#include "views/framework/ctlNavigation.h"

#include "datamodel/DataModelHelpers.h"
#include "datamodel/LanguageHelpers.h"
#include "datamodel/LanguageTexts.h"
#include "datamodel/ShellHelpers.h"
#include "datamodel/TraceHelpers.h"
#include "datamodel/clsParamLink.h"
#include "platform/com/ComError.h"
#include "platform/controls/ctlHeadline.h"
#include "platform/controls/ctlNavigation.h"
#include "platform/controls/ctlParamSite.h"
#include "platform/os/Paths.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/FunctionCallHelper.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/ui/EmbeddedDesigns.h"

#include <vector>

namespace views {

namespace com = platform::com;
namespace controls = platform::controls;
namespace runtime = platform::runtime;
namespace ui = platform::ui;

namespace {

constexpr int32_t errObjectVariableNotSet = 91;
constexpr ui::OleColor White = 0xFFFFFF;
constexpr const char* KeyPrefix = "ctlNavigation";
constexpr const char* SeparatorProgId = "RX38T906_4_02.ctlSeparator";
constexpr int32_t ButtonManual = 6;
constexpr int32_t ButtonHelp = 7;

std::string_view RequireDesign() {
    if (auto design = ui::EmbeddedDesign(ctlNavigation::ClassNameText)) {
        return *design;
    }
    throw com::ComError(ui::errDesign, "No design for the view \"ctlNavigation\"",
                        ctlNavigation::ClassNameText);
}

// The dictionary names the manual below the installation folder; a ".." part would let it point anywhere.
bool StaysBelowFolder(std::string_view relative) {
    std::size_t start = 0;
    while (start <= relative.size()) {
        const std::size_t end = relative.find_first_of("/\\", start);
        const std::string_view part =
            relative.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part == "..") {
            return false;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return true;
}

} // namespace

ctlNavigation::ctlNavigation(const ui::KindRegistry& kinds)
    : clsViewBase(ClassNameText, ViewTraits{.HasEmbeddedViews = true, .TracesPattern = false},
                  RequireDesign(), kinds) {
    m_Navigation = Get<ui::Extender>("ctlNavigation1").ObjectAs<controls::ctlNavigation>();
    if (!m_Navigation) {
        throw com::ComError::TypeMismatch("ctlNavigation1");
    }
    m_ViewCreated =
        m_Navigation->ViewCreated.Connect([this](const std::shared_ptr<ui::Extender>& view,
                                                 int32_t functionId) { OnViewCreated(view, functionId); });
    m_ViewReleasing = m_Navigation->ViewReleasing.Connect(
        [this](const std::shared_ptr<ui::Extender>& view) { (void)CanReleaseView(view); });
    m_GetSeparatorProgId =
        m_Navigation->GetSeparatorProgId.Connect([](std::string& progId) { progId = SeparatorProgId; });
    m_ToolbarButtonClick =
        m_Navigation->ToolbarButtonClick.Connect([this](int32_t button) { OnToolbarButtonClick(button); });
}

ctlNavigation::~ctlNavigation() {
    // The control may outlive the view through a reference held elsewhere; its events must not reach us.
    m_Navigation->ViewCreated.Disconnect(m_ViewCreated);
    m_Navigation->ViewReleasing.Disconnect(m_ViewReleasing);
    m_Navigation->GetSeparatorProgId.Disconnect(m_GetSeparatorProgId);
    m_Navigation->ToolbarButtonClick.Disconnect(m_ToolbarButtonClick);
}

// ---- tree ------------------------------------------------------------------------------------------------

std::string ctlNavigation::TreeStructure() const {
    return m_Navigation->NavigationPanes().devParameter().TreeView().Xml();
}

void ctlNavigation::TreeStructure(const std::string& xml) {
    const auto context = GetDTMContext();
    if (!context) {
        return;
    }
    runtime::FunctionCallHelper call;
    if (!call.Parse(m_FunctionCall, *context)) {
        return;
    }
    m_Navigation->NavigationPanes().devParameter().TreeView().LoadXml(ResolveCaptions(xml), "functionId",
                                                                      std::to_string(call.FunctionId()));
    // The text with its references is kept, not the resolved one the control answers: otherwise a tree put
    // by the DTM state would keep the captions of the language it was put in.
    m_TreeXml = xml;
}

std::string ctlNavigation::ResolveCaptions(const std::string& xml) const {
    const auto context = GetDTMContext();
    if (!context) {
        return xml;
    }
    // The texts are inserted XML-escaped: a caption with "&", "<" or a quote must not break the document.
    std::string text = xml;
    context->Dictionary().ResolveText(*context, text, "keys", "text");
    context->Dictionary().ResolveText(*context, text, "DTMFunctions", "label");
    return text;
}

// ---- pattern procedures ---------------------------------------------------------------------------------

void ctlNavigation::InitControls() {
    const auto context = GetDTMContext();
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    // A link with every field at its default: the view binds no parameter controls of its own.
    auto link = std::make_shared<datamodel::clsParamLink>();
    ParamSite()->Init(context, m_InvokeId, link);
    if (context->GUIManager().IsLocked()) {
        EnableControls(false);
    }
    InitHeadlineAndTree();
    InitLanguageDependedControls(context->GUIManager().LanguageId());
    ForwardParameterSetChanged();
}

void ctlNavigation::InitHeadlineAndTree() {
    const auto context = GetDTMContext();
    controls::ctlHeadline& headline = m_Navigation->StdHeadline();
    controls::NavPanes& panes = m_Navigation->NavigationPanes();
    runtime::Parameters& parameters = context->Parameters();
    const std::string folder = context->InstallFolder();

    headline.DeviceTypeName(context->DTMDeviceInfo().DeviceTypeName);
    UpdateDeviceInfo(parameters.GetElement("PHYS/DEVICE_MAN_ID"));
    UpdateDeviceInfo(parameters.GetElement("PHYS/HARDWARE_REVISION"));
    headline.CompanyIcon(platform::os::JoinPath(folder, "Resources/companyIcon.bmp"));
    headline.DeviceIcon(platform::os::JoinPath(folder, "Resources/Tarvo3PA.bmp"));
    headline.SetStateVisible(3, false);
    headline.SetStateVisible(2, false);
    panes.devInfo().Picture(platform::os::JoinPath(folder, "Resources/Tarvo3PA.gif"));
    UpdateDeviceInfo(parameters.GetElement("PHYS/TAG_DESC"));
    UpdateDeviceInfo(parameters.GetElement("PHYS/DEVICE_SER_NUM"));

    runtime::FunctionCallHelper call;
    if (!call.Parse(m_FunctionCall, *context)) {
        return;
    }
    const std::string id = std::to_string(call.FunctionId());
    controls::NavTreeView& tree = panes.devParameter().TreeView();
    const auto state = std::dynamic_pointer_cast<dtm::DTMState>(context->DTMState());
    if (state && !state->m_TreeStructure.empty()) {
        // Loaded as stored; UpdatePaneTexts resolves its captions right afterwards.
        m_TreeXml = tree.LoadXml(state->m_TreeStructure, "functionId", id);
    } else {
        m_TreeXml = tree.Xml();
    }
    tree.SelectNode("functionId", id);
}

void ctlNavigation::InitLanguageDependedControls(int32_t languageId) {
    clsViewBase::InitLanguageDependedControls(languageId);
    UpdatePaneTexts();
}

void ctlNavigation::UpdatePaneTexts() {
    const auto context = GetDTMContext();
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    auto text = [&context](std::string_view key) { return datamodel::GetLangText(*context, key); };
    auto own = [&text](std::string_view suffix) {
        return text(std::string(KeyPrefix) + std::string(suffix));
    };
    controls::NavPanes& panes = m_Navigation->NavigationPanes();
    controls::ctlHeadline& headline = m_Navigation->StdHeadline();

    panes.devInfo().Title(own("_DevInfo_Title"));
    panes.devInfo().TagLabel(own("_DevInfo_TagLabel"));
    panes.devInfo().SerialNoLabel(own("_DevInfo_SerialNoLabel"));

    headline.SetStateToolTip(4, text("key_diagnose_failure"));
    headline.SetStateToolTip(1, text("key_diagnose_ok"));
    headline.CompanyLink(text("companyURL"));
    headline.DeviceLink("");

    panes.devInfo().BackColor(White);
    panes.devParameter().TreeView().BackColor(White);
    panes.dtmInfo().BackColor(White);

    panes.devParameter().Title(own("_DevPar_Title"));

    controls::DtmInfoPane& dtmInfo = panes.dtmInfo();
    dtmInfo.DataStateLabel(own("_DTMInfo_DataStateLabel"));
    dtmInfo.Cycle().CyclicRefreshLabel(own("_DTMInfo_CyclicRefreshLabel"));
    dtmInfo.Cycle().IntervalLabel(own("_DTMInfo_CycleIntervalLabel"));
    dtmInfo.ConnectStateLabel(2, own("_DTMInfo_ConnectStateLabel"));
    dtmInfo.ConnectStateLabel(1, own("_DTMInfo_DisconnectStateLabel"));

    // The control keeps the selected node (and so its pages) when only the captions change.
    panes.devParameter().TreeView().Xml(ResolveCaptions(m_TreeXml));
}

bool ctlNavigation::ExitControls() {
    if (auto* site = ParamSite()) {
        site->Exit();
    }
    // A copy: a page's release must not change the walk.
    std::vector<std::shared_ptr<ui::Extender>> views;
    for (const auto& view : m_Navigation->Views()) {
        views.push_back(view);
    }
    for (const auto& view : views) {
        if (!CanReleaseView(view)) {
            return false;
        }
    }
    if (!m_TreeXml.empty()) {
        m_Navigation->NavigationPanes().devParameter().TreeView().Xml(m_TreeXml);
    }
    return true;
}

bool ctlNavigation::IDtmActiveXControl_PrepareToRelease() {
    const std::string functionCall = m_FunctionCall;
    const bool released = clsViewBase::IDtmActiveXControl_PrepareToRelease();
    if (released) {
        m_FunctionCall = functionCall;
    }
    return released;
}

void ctlNavigation::ForwardParameterChanged(const runtime::ElementPtr& element) {
    clsViewBase::ForwardParameterChanged(element);
    UpdateDeviceInfo(element);
}

void ctlNavigation::ForwardParameterSetChanged() {
    clsViewBase::ForwardParameterSetChanged();
    UpdateDeviceInfo(nullptr);
}

void ctlNavigation::UpdateDeviceInfo(const runtime::ElementPtr& element) {
    const auto context = GetDTMContext();
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    controls::ctlHeadline& headline = m_Navigation->StdHeadline();
    controls::NavPanes& panes = m_Navigation->NavigationPanes();

    if (element) {
        const std::string name = element->IPrivateDataElement_Name();
        if (name == "PHYS/DEVICE_MAN_ID") {
            headline.DeviceVendorName("");
        } else if (name == "PHYS/HARDWARE_REVISION") {
            headline.DeviceVersion("");
        } else if (name == "PHYS/TAG_DESC") {
            panes.devInfo().TagText(com::CStr(element->IPrivateDataElement_TransientValue()));
        } else if (name == "PHYS/DEVICE_SER_NUM") {
            panes.devInfo().SerialNoText(com::CStr(element->IPrivateDataElement_TransientValue()));
        } else if (name == "PHYS/DIAGNOSIS") {
            headline.DeviceState(DiagnosisHeadlineState(element->IPrivateDataElement_DeviceValue()));
        }
    }

    // The runtime offers neither of the two extra data-set tests; both count as not met.
    constexpr bool dataSetTestA = false;
    constexpr bool dataSetTestB = false;
    const runtime::Parameters& parameters = context->Parameters();
    controls::DtmInfoPane& dtmInfo = panes.dtmInfo();
    if (parameters.DataSetModified() == 0) {
        dtmInfo.DataState(parameters.DataSetState() == 0 ? 0 : 2);
    } else if (dataSetTestA) {
        dtmInfo.DataState(1);
    } else if (dataSetTestB) {
        dtmInfo.DataState(3);
    } else if (parameters.DataSetState() == 3) {
        dtmInfo.DataState(3);
    }

    const int32_t connectState = context->CommManager().Communication() ? 2 : 1;
    if (dtmInfo.ConnectState() != connectState) {
        dtmInfo.ConnectState(connectState);
    }
}

void ctlNavigation::UserControl_Resize() {
    Get<ui::Extender>("ctlNavigation1").Move(0, 0, ScaleWidth(), ScaleHeight());
}

// ---- hosted pages -----------------------------------------------------------------------------------------

void ctlNavigation::OnViewCreated(const std::shared_ptr<ui::Extender>& view, int32_t functionId) {
    const auto context = GetDTMContext();
    if (!context || !view) {
        return;
    }
    runtime::FunctionCallHelper call;
    if (!call.Parse(m_FunctionCall, *context)) {
        return;
    }
    const auto page = std::dynamic_pointer_cast<platform::fdt::IDtmActiveXControl>(view->Object());
    if (!page) {
        return;
    }
    // Block data only for the views that have the properties; any other FDT view simply goes without.
    if (const auto blockView = std::dynamic_pointer_cast<clsViewBase>(view->Object())) {
        const int16_t blockNumber = datamodel::GetBlockNumberFromViewId(functionId);
        if (blockNumber != 0) {
            blockView->BlockIndex(blockNumber);
        }
        const datamodel::ProfibusBlockFlags blockType = datamodel::GetBlockTypeFromViewId(functionId);
        if (blockType != datamodel::pbfNoneBlock) {
            blockView->BlockType(static_cast<int32_t>(blockType));
        }
    }
    call.FunctionId(functionId);
    const std::string pageCall = call.BuildFunctionCall(*context);
    // The result is not used: a page that refuses stays in the control, empty.
    (void)page->IDtmActiveXControl_Init(EmbeddedInvokeId(m_InvokeId, view->Name()), pageCall, m_DTM);
}

bool ctlNavigation::CanReleaseView(const std::shared_ptr<ui::Extender>& view) {
    if (!view) {
        return true;
    }
    const auto page = std::dynamic_pointer_cast<platform::fdt::IDtmActiveXControl>(view->Object());
    return !page || page->IDtmActiveXControl_PrepareToRelease();
}

void ctlNavigation::OnToolbarButtonClick(int32_t button) {
    const auto context = GetDTMContext();
    if (!context) {
        return;
    }
    if (button == ButtonManual) {
        const std::string relative =
            com::CStr(context->Dictionary().GetValue("DTMFunctions", "func_doc", "path"));
        if (!StaysBelowFolder(relative)) {
            return;
        }
        // Without an entry the folder itself is handed on, as the name's empty text leaves it.
        const std::string path = relative.empty()
                                     ? context->InstallFolder() + "/"
                                     : platform::os::JoinPath(context->InstallFolder(), relative);
        (void)(m_OpenDocument ? m_OpenDocument(path) : datamodel::ShellOpen(path));
    } else if (button == ButtonHelp) {
        datamodel::ShowHelp(*context, hWnd());
        datamodel::TraceLine("HelpButton_Click", "", context.get());
    }
}

// ---- registration ----------------------------------------------------------------------------------------

void RegisterNavigationView(com::ClassRegistry& classes, ui::KindRegistry& kinds) {
    const ui::KindRegistry* designKinds = &kinds;
    classes.Register(ctlNavigation::ClassNameText,
                     [designKinds] { return std::make_shared<ctlNavigation>(*designKinds); });
}

} // namespace views
