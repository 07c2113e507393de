#include "views/framework/ctlProfilViewDyn.h"

#include "blocks/tables/DataModel_P3_FB_AI.h"
#include "blocks/tables/DataModel_P3_FB_TOT.h"
#include "datamodel/LanguageHelpers.h"
#include "datamodel/ShellHelpers.h"
#include "datamodel/clsDataElement.h"
#include "platform/com/ComError.h"
#include "platform/controls/ctlParamSite.h"
#include "platform/controls/ctlParameter.h"
#include "platform/runtime/DTMContext.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/UserControl.h"

#include <cctype>
#include <string>
#include <vector>

namespace views {

namespace com = platform::com;
namespace runtime = platform::runtime;
namespace ui = platform::ui;

namespace {

constexpr int32_t errObjectVariableNotSet = 91;
constexpr int32_t errObjectDoesntSupport = 438;

constexpr int32_t kindPhysical = 1;
constexpr int32_t kindTransducer = 2;
constexpr int32_t kindAI = 3;
constexpr int32_t kindTOT = 4;

constexpr std::string_view SelectorPath = "PHYS/IDENT_NUMBER_SELECTOR";

struct PageKind {
    std::string_view controlName;
    int32_t blockKind;
    std::string_view paneName;
};

// The pages the strip can host, by the control name of their tab keys; the control name is the page class.
constexpr PageKind PageKinds[] = {
    {"ctlProfilPhysicalBlock", kindPhysical, "PB"},
    {"ctlProfilTBFlowVarAr", kindTransducer, "TB"},
    {"ctlProfilFunctionBlockAI", kindAI, "FB_AI"},
    {"ctlProfilFunctionBlockTOT", kindTOT, "FB_TOT"},
};

const PageKind* FindPageKind(std::string_view controlName) {
    for (const PageKind& kind : PageKinds) {
        if (kind.controlName == controlName) {
            return &kind;
        }
    }
    return nullptr;
}

const PageKind* FindPageKind(int32_t blockKind) {
    for (const PageKind& kind : PageKinds) {
        if (kind.blockKind == blockKind) {
            return &kind;
        }
    }
    return nullptr;
}

std::string PageProgId(std::string_view pageClass) {
    return std::string(com::ProgIdPrefix) + std::string(pageClass);
}

// VB's Split: an empty text gives no parts; otherwise every "," separates, empty parts included.
std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> parts;
    if (list.empty()) {
        return parts;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) {
            parts.push_back(list.substr(start));
            return parts;
        }
        parts.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

ui::Extender& AsExtender(ui::Control& control) {
    auto* extender = dynamic_cast<ui::Extender*>(&control);
    if (extender == nullptr) {
        throw com::ComError::TypeMismatch(control.Name());
    }
    return *extender;
}

platform::fdt::IDtmActiveXControl& PageControl(const ui::Control& page) {
    auto* extender = dynamic_cast<const ui::Extender*>(&page);
    auto* control = extender != nullptr
                        ? dynamic_cast<platform::fdt::IDtmActiveXControl*>(extender->Object().get())
                        : nullptr;
    if (control == nullptr) {
        throw com::ComError::TypeMismatch(page.Name());
    }
    return *control;
}

} // namespace

ctlProfilViewDyn::ctlProfilViewDyn()
    : clsViewBase(std::string(ClassNameText), ViewTraits{.LinkOnlineMode = true,
                                                         .LockOnInit = false,
                                                         .HasHeadline = true,
                                                         .HasEmbeddedViews = true}) {
    WireEvents();
}

ctlProfilViewDyn::ctlProfilViewDyn(std::string_view designText, const ui::KindRegistry& kinds)
    : clsViewBase(
          std::string(ClassNameText),
          ViewTraits{
              .LinkOnlineMode = true, .LockOnInit = false, .HasHeadline = true, .HasEmbeddedViews = true},
          designText, kinds) {
    WireEvents();
}

void ctlProfilViewDyn::WireEvents() {
    // The view owns its controls, so the handlers cannot outlive it.
    Strip().Click.Connect([this] { TabStrip_Click(); });
    Get<ui::CommandButton>("HelpButton").Click.Connect([this] { HelpButton_Click(); });
}

ui::TabStrip& ctlProfilViewDyn::Strip() const {
    return Get<ui::TabStrip>("TabStrip");
}

IScrollPane& ctlProfilViewDyn::Pane() const {
    auto& extender = Get<ui::Extender>("ctlScrollPane");
    auto* pane = dynamic_cast<IScrollPane*>(extender.Object().get());
    if (pane == nullptr) {
        throw com::ComError::TypeMismatch("ctlScrollPane");
    }
    return *pane;
}

// ---- tab keys -------------------------------------------------------------------------------------------

void ctlProfilViewDyn::GetControlNameFromTabKey(const std::string& tabKey, std::string& controlName,
                                                int16_t& blockNumber) {
    const std::size_t lastDigit = tabKey.find_last_of("0123456789");
    if (lastDigit == std::string::npos) {
        controlName = tabKey;
        blockNumber = 0;
        return;
    }
    controlName = tabKey.substr(0, lastDigit);
    blockNumber = com::CInt(com::Variant(tabKey.substr(lastDigit)));
}

int32_t ctlProfilViewDyn::GetBlockTypeFromControlName(std::string_view controlName) {
    const PageKind* kind = FindPageKind(controlName);
    return kind != nullptr ? kind->blockKind : NoPageKind;
}

std::string ctlProfilViewDyn::PaneNameOfKind(int32_t blockKind) {
    const PageKind* kind = FindPageKind(blockKind);
    return kind != nullptr ? std::string(kind->paneName) : std::string();
}

// ---- pattern procedures ----------------------------------------------------------------------------------

void ctlProfilViewDyn::InitControls() {
    // The base's order fits this view: link with online mode, site, headline, language (tab captions
    // included), the set change that builds the tabs, the help box; no lock test, as each page makes its own.
    clsViewBase::InitControls();
    TabStrip_Click();
}

void ctlProfilViewDyn::InitLanguageDependedControls(int32_t languageId) {
    clsViewBase::InitLanguageDependedControls(languageId);
    // The generic captions gave the tabs texts by position; the keys name the blocks, so they win.
    SetTabCaptions();
    const auto context = GetDTMContext();
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    Get<ui::CommandButton>("HelpButton")
        .Caption(com::CStr(context->Dictionary().GetValue("keys", "help_button_text", "text")));
}

bool ctlProfilViewDyn::ExitControls() {
    const auto context = GetDTMContext();
    TraceStep("-ExitControls", "", context.get());
    if (m_CurrentPage) {
        // The page stays in the pane; its answer does not hold up the release of the view.
        (void)PageControl(*m_CurrentPage).IDtmActiveXControl_PrepareToRelease();
    }
    if (auto* site = ParamSite()) {
        site->Exit();
    }
    return true;
}

void ctlProfilViewDyn::ForwardParameterSetChanged() {
    clsViewBase::ForwardParameterSetChanged();
    const auto context = GetDTMContext();
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    int16_t selector = SelectorValue(context->Parameters().GetElement(SelectorPath));
    std::string list = GetTabList(selector);
    BuildTabs(list);
}

void ctlProfilViewDyn::ForwardParameterChanged(const runtime::ElementPtr& element) {
    clsViewBase::ForwardParameterChanged(element);
    if (!element) {
        return;
    }
    const std::string name = element->IPrivateDataElement_Name();
    if (name == SelectorPath) {
        int16_t selector = SelectorValue(element);
        std::string list = GetTabList(selector);
        BuildTabs(list);
        return;
    }
    const auto dataElement = std::dynamic_pointer_cast<datamodel::clsDataElement>(element);
    if (!dataElement) {
        return;
    }
    const int16_t blockNumber = dataElement->BlockNumber;
    std::string tabKey;
    if (name == blocks::tables::GetAIBlockPathPrefix(blockNumber) + "CHANNEL") {
        tabKey = "ctlProfilFunctionBlockAI" + std::to_string(blockNumber);
    } else if (name == blocks::tables::GetTOTBlockPathPrefix(blockNumber) + "CHANNEL") {
        tabKey = "ctlProfilFunctionBlockTOT" + std::to_string(blockNumber);
    } else {
        return;
    }
    // A block without tab in the current list is no failure.
    const auto& tabs = Strip().Tabs();
    if (!tabs.Exists(tabKey)) {
        return;
    }
    const auto context = GetDTMContext();
    const auto& tab = tabs.Item(tabKey);
    tab->Caption(TabStrip_BuildCaption(context->Dictionary().GetNode("keys"), tab->Key()));
}

int16_t ctlProfilViewDyn::SelectorValue(const runtime::ElementPtr& selector) const {
    if (!selector) {
        throw com::ComError(errObjectVariableNotSet, "No element \"" + std::string(SelectorPath) + "\"",
                            ClassName());
    }
    return com::CInt(selector->IPrivateDataElement_TransientValue());
}

// ---- tabs ------------------------------------------------------------------------------------------------

std::string ctlProfilViewDyn::GetTabList(int16_t& selector) {
    const auto context = GetDTMContext();
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    const std::string key = ClassName() + (selector != 0 ? "_TabStrip_Manu" : "_TabStrip_Profil");
    return com::CStr(context->Dictionary().GetValue("keys", key, "text"));
}

void ctlProfilViewDyn::BuildTabs(std::string& tabList) {
    ui::TabStrip& strip = Strip();
    const std::vector<std::string> parts = SplitList(tabList);
    const auto n = static_cast<int32_t>(parts.size());
    const int32_t c = strip.Tabs().Count();
    if (n < c) {
        const ui::TabPtr remembered = strip.SelectedItem();
        for (int32_t i = c; i > n; --i) {
            strip.RemoveTab(i);
        }
        // A removed selected tab cannot come back: the strip's own choice of its successor then stands.
        if (remembered && remembered->Index() != 0 && strip.SelectedItem() != remembered) {
            strip.SelectedItem(remembered);
        }
        SetTabCaptions();
        return;
    }
    for (int32_t i = 1; i <= c; ++i) {
        const ui::TabPtr& tab = strip.Tabs().Item(i);
        const std::string& part = parts[static_cast<std::size_t>(i - 1)];
        if (tab->Key() != part) {
            tab->Caption(part);
            tab->Key(part);
        }
    }
    for (int32_t i = c + 1; i <= n; ++i) {
        const std::string& part = parts[static_cast<std::size_t>(i - 1)];
        strip.AddTab(std::nullopt, part, part);
    }
    SetTabCaptions();
}

void ctlProfilViewDyn::SetTabCaptions() {
    const auto context = GetDTMContext();
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    const platform::xml::XmlNode keysNode = context->Dictionary().GetNode("keys");
    for (const ui::TabPtr& tab : Strip().Tabs()) {
        tab->Caption(TabStrip_BuildCaption(keysNode, tab->Key()));
    }
}

std::string ctlProfilViewDyn::TabStrip_BuildCaption(const platform::xml::XmlNode& keysNode,
                                                    const std::string& tabKey) {
    const auto context = GetDTMContext();
    TraceStep("-TabStrip_BuildCaption", "", context.get());
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    const com::Variant entry = context->Dictionary().GetValue(keysNode, ClassName() + "_" + tabKey, "text");
    if (entry.IsEmpty()) {
        return {};
    }
    std::string text = datamodel::ResolveTextRefs(com::CStr(entry), *context, keysNode);
    std::string controlName;
    int16_t blockNumber = 0;
    GetControlNameFromTabKey(tabKey, controlName, blockNumber);
    if (const auto channel = ChannelElement(GetBlockTypeFromControlName(controlName), blockNumber)) {
        const auto dataElement = std::dynamic_pointer_cast<datamodel::clsDataElement>(channel);
        if (dataElement) {
            ReplaceAll(text, "%1",
                       dataElement->GetStrValueFromIdxList(com::CLng(dataElement->TransientValue)));
        }
    }
    return text;
}

runtime::ElementPtr ctlProfilViewDyn::ChannelElement(int32_t blockKind, int16_t blockNumber) const {
    const auto context = GetDTMContext();
    if (!context) {
        return nullptr;
    }
    if (blockKind == kindAI) {
        return context->Parameters().GetElement(blocks::tables::GetAIBlockPathPrefix(blockNumber) +
                                                "CHANNEL");
    }
    if (blockKind == kindTOT) {
        return context->Parameters().GetElement(blocks::tables::GetTOTBlockPathPrefix(blockNumber) +
                                                "CHANNEL");
    }
    return nullptr;
}

void ctlProfilViewDyn::TabStrip_Click() {
    TraceStep("-TabStrip_Click", "", GetDTMContext().get());
    const ui::TabPtr selected = Strip().SelectedItem();
    // An empty list leaves no tab to show: the page shown last stays as it is.
    if (!selected) {
        return;
    }
    const auto selectedIndex = static_cast<int16_t>(selected->Index());
    if (selectedIndex == m_CurrentTabIndex) {
        return;
    }
    if (m_CurrentPage) {
        m_CurrentPage->Visible(false);
        Refresh();
        if (!PageControl(*m_CurrentPage).IDtmActiveXControl_PrepareToRelease()) {
            // The refusing page stays hidden and bound; the old tab stays current, so any other tab retries.
            return;
        }
    }
    std::string controlName;
    int16_t blockNumber = 0;
    GetControlNameFromTabKey(selected->Key(), controlName, blockNumber);
    if (const PageKind* kind = FindPageKind(controlName)) {
        IScrollPane& pane = Pane();
        if (m_CurrentPage && m_CurrentPage->Name() != kind->paneName) {
            const std::string oldName = m_CurrentPage->Name();
            m_CurrentPage.reset();
            pane.RemoveControl(oldName);
        }
        if (!m_CurrentPage) {
            ui::Control& added = pane.AddControl(PageProgId(kind->controlName), std::string(kind->paneName));
            m_CurrentPage = added.shared_from_this();
        }
        if (kind->blockKind != kindPhysical) {
            auto page = AsExtender(*m_CurrentPage).ObjectAs<clsViewBase>();
            if (!page) {
                throw com::ComError(errObjectDoesntSupport, "The page has no BlockIndex",
                                    m_CurrentPage->Name());
            }
            page->BlockIndex(kind->blockKind == kindTransducer ? int16_t{1} : blockNumber);
        }
    }
    if (m_CurrentPage) {
        (void)PageControl(*m_CurrentPage)
            .IDtmActiveXControl_Init(EmbeddedInvokeId(m_InvokeId, controlName + std::to_string(blockNumber)),
                                     m_FunctionCall, m_DTM);
        m_CurrentPage->Visible(true);
    }
    m_CurrentTabIndex = selectedIndex;
}

void ctlProfilViewDyn::HelpButton_Click() {
    const auto context = GetDTMContext();
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    datamodel::ShowHelp(*context, hWnd());
}

// ---- user-control events ---------------------------------------------------------------------------------

void ctlProfilViewDyn::UserControl_Initialize() {
    clsViewBase::UserControl_Initialize();
    m_CtlResize.reset();
}

void ctlProfilViewDyn::UserControl_Resize() {
    auto& strip = Get<ui::Control>("TabStrip");
    auto& pane = Get<ui::Control>("ctlScrollPane");
    auto& headline = Get<ui::Control>("ctlHeadline");
    if (!m_CtlResize) {
        // The first size is the design's: it fixes the margins that later sizes keep.
        m_CtlResize.emplace();
        m_CtlResize->Add(*this, strip);
        m_CtlResize->Add(*this, pane);
        m_CtlResize->Add(*this, headline);
        return;
    }
    m_CtlResize->Resize(*this, strip, crmBoth);
    m_CtlResize->Resize(*this, pane, crmBoth);
    m_CtlResize->Resize(*this, headline, crmWidth);
    auto& help = Get<ui::Control>("HelpButton");
    help.Top(strip.Top() + strip.Height() + 40);
    help.Left(strip.Left() + strip.Width() - help.Width());
}

// ---- IPrivateNavigation ----------------------------------------------------------------------------------

void ctlProfilViewDyn::IPrivateNavigation_InitControl(const com::Variant& data) {
    (void)data;
    IScrollPane& pane = Pane();
    pane.AddControl(PageProgId("ctlProfilPhysicalBlock"), "Physical");
    pane.AddControl(PageProgId("ctlProfilTBFlowVarAr"), "Transducer");
    pane.AddControl(PageProgId("ctlProfilFunctionBlockAI"), "Function");
}

com::Collection<std::shared_ptr<com::Object>>
ctlProfilViewDyn::IPrivateNavigation_GetParameters(const std::string& ctlName) {
    (void)ctlName;
    com::Collection<std::shared_ptr<com::Object>> result;
    for (const ui::ControlPtr& control : Controls()) {
        auto* extender = dynamic_cast<ui::Extender*>(control.get());
        if (extender == nullptr) {
            continue;
        }
        if (std::dynamic_pointer_cast<platform::controls::ctlParameter>(extender->Object())) {
            result.Add(control);
        } else if (auto nested = std::dynamic_pointer_cast<dtm::IPrivateNavigation>(extender->Object())) {
            for (const auto& item : nested->IPrivateNavigation_GetParameters("")) {
                result.Add(item);
            }
        }
    }
    return result;
}

// ---- registration ----------------------------------------------------------------------------------------

void RegisterBlockView(com::ClassRegistry& classes, ui::KindRegistry& kinds) {
    const std::string className(ctlProfilViewDyn::ClassNameText);
    kinds.Register(ui::UserControlKind(
        className, [] { return std::make_shared<ctlProfilViewDyn>(); }, {},
        std::string(com::ProgIdPrefix) + className));
    classes.Register(className, [] { return std::make_shared<ctlProfilViewDyn>(); });
}

} // namespace views
