#include "platform/controls/ctlNavigation.h"

#include "platform/com/ComError.h"
#include "platform/ui/Control.h"
#include "platform/ui/UiTrace.h"

#include <algorithm>

namespace platform::controls {

namespace {

constexpr float HeadlineHeight = 690;
constexpr float ToolbarHeight = 390;
constexpr float ButtonSize = 360;
constexpr float ButtonGap = 30;
constexpr float TitleBarHeight = 270;
constexpr float TreeRowHeight = 255;
constexpr float TreeIndent = 240;
constexpr float TextInset = 60;
constexpr float DefaultSeparatorHeight = 300;
constexpr float DefaultPaneWidth = 2625;
// A selection that keeps changing from inside the view events would otherwise never settle.
constexpr int MaxArrangeRounds = 16;

// The colours of the data states 0 to 3 in the DTM-information pane.
constexpr std::array<ui::OleColor, 4> DataStateColors = {ui::RgbColor(0, 160, 0), ui::RgbColor(0, 96, 192),
                                                         ui::RgbColor(224, 160, 0), ui::RgbColor(208, 0, 0)};

std::string ClassPart(const std::string& progId) {
    const auto dot = progId.rfind('.');
    return dot == std::string::npos ? progId : progId.substr(dot + 1);
}

std::string ButtonKey(int32_t button, const char* what) {
    return "stdtoolbarbutton" + std::to_string(button) + "." + what;
}

} // namespace

ctlNavigation::ctlNavigation() : UserControl("ctlNavigation") {
    m_Headline = std::make_shared<ctlHeadline>();
    m_HeadlineExtender = std::make_shared<ui::Extender>("ctlHeadline", m_Headline);
    m_HeadlineExtender->Name("StdHeadline");
    Controls().Append(m_HeadlineExtender, nullptr);
    m_Headline->Initialize();
    m_Headline->InitNew();
    ApplyDefaults();
    m_Panes.OnChanged([this] { Repaint(); });
    m_Panes.devParameter().TreeView().OnChanged([this] { Arrange(); });
}

ctlNavigation::~ctlNavigation() {
    m_Panes.OnChanged({});
    m_Panes.devParameter().TreeView().OnChanged({});
}

void ctlNavigation::ApplyDefaults() {
    for (int32_t button = 1; button <= ToolbarButtonCount; ++button) {
        m_ButtonToolTips[ButtonSlot(button)].clear();
        m_ButtonVisible[ButtonSlot(button)] = button <= 7;
    }
}

std::size_t ctlNavigation::ButtonSlot(int32_t button) {
    if (button < 1 || button > ToolbarButtonCount) {
        throw com::ComError(ui::errInvalidPropertyArrayIndex, "Invalid property array index",
                            "ctlNavigation");
    }
    return static_cast<std::size_t>(button - 1);
}

const std::string& ctlNavigation::ToolbarButtonToolTip(int32_t button) const {
    return m_ButtonToolTips[ButtonSlot(button)];
}

void ctlNavigation::ToolbarButtonToolTip(int32_t button, std::string text) {
    m_ButtonToolTips[ButtonSlot(button)] = std::move(text);
}

bool ctlNavigation::ToolbarButtonVisible(int32_t button) const {
    return m_ButtonVisible[ButtonSlot(button)];
}

void ctlNavigation::ToolbarButtonVisible(int32_t button, bool visible) {
    m_ButtonVisible[ButtonSlot(button)] = visible;
    Repaint();
}

// ---- properties ------------------------------------------------------------------------------------

std::vector<ui::PropertySpec> ctlNavigation::DesignKeys() {
    using ui::PropType;
    std::vector<ui::PropertySpec> keys;
    auto add = [&keys](std::string name, PropType type) {
        keys.push_back(ui::DesignKey(std::move(name), type));
    };
    add("treestructure", PropType::String);
    for (const char* pane : {"panedevinfo", "panedevparameter", "panedtminfo"}) {
        const std::string prefix = std::string(pane) + ".";
        add(prefix + "title", PropType::String);
        add(prefix + "showtitlebar", PropType::Boolean);
        add(prefix + "visible", PropType::Boolean);
        add(prefix + "fixheight", PropType::Boolean);
        add(prefix + "height", PropType::Single);
        add(prefix + "width", PropType::Single);
    }
    add("ctldeviceinfo1.backcolor", PropType::Color);
    add("treeview1.backcolor", PropType::Color);
    add("ctldtminfo1.backcolor", PropType::Color);
    add("ctldtminfo1.datastatelabel", PropType::String);
    add("ctldtminfo1.connectstatelabel", PropType::String);
    add("cycle.cyclicrefreshenable", PropType::Boolean);
    keys.push_back(ui::DesignKey("cycle.cyclicrefresh", PropType::Integer, {0, 1}));
    add("cycle.cyclicrefreshlabel", PropType::String);
    add("cycle.interval", PropType::Long);
    add("cycle.intervallabel", PropType::String);
    for (int32_t button = 1; button <= ToolbarButtonCount; ++button) {
        add(ButtonKey(button, "tooltiptext"), PropType::String);
        add(ButtonKey(button, "visible"), PropType::Boolean);
    }
    for (ui::PropertySpec& key : ctlHeadline::DesignKeys("stdheadline.")) {
        keys.push_back(std::move(key));
    }
    // Kept for saving only: the layout of the control's own parts is fixed here.
    add("linkedchilds", PropType::String);
    add("alignpriority", PropType::Long);
    add("tooltipsenabled", PropType::Boolean);
    add("functionidsareunique", PropType::Boolean);
    return keys;
}

void ctlNavigation::UserControl_InitProperties() {
    ApplyDefaults();
}

void ctlNavigation::UserControl_ReadProperties(const com::PropertyBag& bag) {
    m_OtherSettings = bag;
    auto flag = [&](const char* key, bool def) { return com::CBool(bag.ReadProperty(key, def)); };
    auto text = [&](const char* key) { return com::CStr(bag.ReadProperty(key, std::string())); };
    auto size = [&](const char* key, float def) { return com::CSng(bag.ReadProperty(key, def)); };
    auto color = [&](const char* key) {
        return static_cast<ui::OleColor>(
            com::CLng(bag.ReadProperty(key, static_cast<int32_t>(ui::vbWindowBackground))));
    };

    DevInfoPane& devInfo = m_Panes.devInfo();
    devInfo.Title(text("panedevinfo.title"));
    devInfo.ShowTitleBar(flag("panedevinfo.showtitlebar", true));
    devInfo.Visible(flag("panedevinfo.visible", true));
    devInfo.FixHeight(flag("panedevinfo.fixheight", true));
    devInfo.Height(size("panedevinfo.height", 1200));
    devInfo.Width(size("panedevinfo.width", DefaultPaneWidth));
    devInfo.BackColor(color("ctldeviceinfo1.backcolor"));

    DevParameterPane& devParameter = m_Panes.devParameter();
    devParameter.Title(text("panedevparameter.title"));
    devParameter.ShowTitleBar(flag("panedevparameter.showtitlebar", true));
    devParameter.Visible(flag("panedevparameter.visible", true));
    devParameter.FixHeight(flag("panedevparameter.fixheight", false));
    devParameter.Height(size("panedevparameter.height", 4620));
    devParameter.Width(size("panedevparameter.width", DefaultPaneWidth));
    devParameter.TreeView().BackColor(color("treeview1.backcolor"));

    DtmInfoPane& dtmInfo = m_Panes.dtmInfo();
    dtmInfo.Title(text("panedtminfo.title"));
    dtmInfo.ShowTitleBar(flag("panedtminfo.showtitlebar", true));
    dtmInfo.Visible(flag("panedtminfo.visible", true));
    dtmInfo.FixHeight(flag("panedtminfo.fixheight", true));
    dtmInfo.Height(size("panedtminfo.height", 2625));
    dtmInfo.Width(size("panedtminfo.width", DefaultPaneWidth));
    dtmInfo.BackColor(color("ctldtminfo1.backcolor"));
    dtmInfo.DataStateLabel(text("ctldtminfo1.datastatelabel"));
    // One designed label serves both states until the view sets each.
    for (int32_t state = 1; state <= DtmInfoPane::ConnectStateCount; ++state) {
        dtmInfo.ConnectStateLabel(state, text("ctldtminfo1.connectstatelabel"));
    }

    NavCycle& cycle = dtmInfo.Cycle();
    cycle.CyclicRefreshEnable(flag("cycle.cyclicrefreshenable", false));
    cycle.CyclicRefresh(com::CInt(bag.ReadProperty("cycle.cyclicrefresh", int16_t{0})));
    cycle.CyclicRefreshLabel(text("cycle.cyclicrefreshlabel"));
    cycle.Interval(com::CLng(bag.ReadProperty("cycle.interval", int32_t{5000})));
    cycle.IntervalLabel(text("cycle.intervallabel"));

    for (int32_t button = 1; button <= ToolbarButtonCount; ++button) {
        m_ButtonToolTips[ButtonSlot(button)] =
            com::CStr(bag.ReadProperty(ButtonKey(button, "tooltiptext"), std::string()));
        m_ButtonVisible[ButtonSlot(button)] =
            com::CBool(bag.ReadProperty(ButtonKey(button, "visible"), button <= 7));
    }

    m_Headline->ReadSettings(bag, "stdheadline.");
    // Last, so that the tree and its views see the panes as designed.
    devParameter.TreeView().DesignXml(text("treestructure"));
    Repaint();
}

void ctlNavigation::UserControl_WriteProperties(com::PropertyBag& bag) {
    // Settings without behaviour here go back as they came; the rest from the current state.
    for (const std::string& name : m_OtherSettings.Names()) {
        bag.WriteProperty(name, m_OtherSettings.ReadProperty(name));
    }
    const DevInfoPane& devInfo = m_Panes.devInfo();
    bag.WriteProperty("panedevinfo.title", devInfo.Title(), std::string());
    bag.WriteProperty("panedevinfo.showtitlebar", devInfo.ShowTitleBar(), true);
    bag.WriteProperty("panedevinfo.visible", devInfo.Visible(), true);
    bag.WriteProperty("panedevinfo.fixheight", devInfo.FixHeight(), true);
    bag.WriteProperty("panedevinfo.height", devInfo.Height(), 1200.0F);
    bag.WriteProperty("panedevinfo.width", devInfo.Width(), DefaultPaneWidth);
    const DevParameterPane& devParameter = m_Panes.devParameter();
    bag.WriteProperty("panedevparameter.title", devParameter.Title(), std::string());
    bag.WriteProperty("panedevparameter.height", devParameter.Height(), 4620.0F);
    bag.WriteProperty("panedevparameter.width", devParameter.Width(), DefaultPaneWidth);
    bag.WriteProperty("treestructure", devParameter.TreeView().Xml(), std::string());
    const DtmInfoPane& dtmInfo = m_Panes.dtmInfo();
    bag.WriteProperty("panedtminfo.title", dtmInfo.Title(), std::string());
    bag.WriteProperty("panedtminfo.fixheight", dtmInfo.FixHeight(), true);
    bag.WriteProperty("panedtminfo.height", dtmInfo.Height(), 2625.0F);
    bag.WriteProperty("panedtminfo.width", dtmInfo.Width(), DefaultPaneWidth);
    bag.WriteProperty("cycle.cyclicrefreshenable", dtmInfo.Cycle().CyclicRefreshEnable(), false);
    bag.WriteProperty("cycle.cyclicrefresh", dtmInfo.Cycle().CyclicRefresh(), int16_t{0});
    bag.WriteProperty("cycle.interval", dtmInfo.Cycle().Interval(), int32_t{5000});
    for (int32_t button = 1; button <= ToolbarButtonCount; ++button) {
        bag.WriteProperty(ButtonKey(button, "tooltiptext"), m_ButtonToolTips[ButtonSlot(button)],
                          std::string());
        bag.WriteProperty(ButtonKey(button, "visible"), m_ButtonVisible[ButtonSlot(button)], button <= 7);
    }
    m_Headline->WriteSettings(bag, "stdheadline.");
}

// ---- hosted views ------------------------------------------------------------------------------------

void ctlNavigation::Plan(const NavTreeNode* node, std::vector<PlannedView>& out) {
    if (node == nullptr) {
        return;
    }
    auto own = [&out](const NavTreeNode& n) {
        if (n.Ctl().empty()) {
            return false;
        }
        out.push_back(PlannedView{n.Ctl(), n.FunctionId(), n.Caption()});
        return true;
    };
    const std::string flag = node->ShowFlag();
    if (flag == "showAllChilds") {
        own(*node);
        for (const auto& child : node->Children()) {
            own(*child);
        }
    } else if (flag == "showFirstChild") {
        if (!own(*node) && !node->Children().empty()) {
            Plan(node->Children().front().get(), out);
        }
    } else {
        own(*node);
    }
}

void ctlNavigation::Arrange() {
    if (m_Terminating) {
        return;
    }
    if (m_Arranging) {
        // A view event changed the tree or the selection: arrange again once this pass is done.
        m_ArrangeAgain = true;
        return;
    }
    m_Arranging = true;
    int rounds = 0;
    do {
        m_ArrangeAgain = false;
        ArrangeOnce();
    } while (m_ArrangeAgain && !m_Terminating && ++rounds < MaxArrangeRounds);
    if (m_ArrangeAgain) {
        ui::WriteTrace("ctlNavigation-Arrange: the selection did not settle");
        m_ArrangeAgain = false;
    }
    m_Arranging = false;
    Repaint();
}

void ctlNavigation::ArrangeOnce() {
    std::vector<PlannedView> plan;
    Plan(m_Panes.devParameter().TreeView().SelectedNode(), plan);

    const bool same = plan.size() == m_Hosted.size() &&
                      std::equal(plan.begin(), plan.end(), m_Hosted.begin(),
                                 [](const PlannedView& p, const HostedView& h) { return p == h.plan; });
    if (same) {
        for (std::size_t i = 0; i < plan.size(); ++i) {
            m_Hosted[i].plan.caption = plan[i].caption;
            if (m_Hosted[i].separator) {
                m_Hosted[i].separator->Caption(plan[i].caption);
            }
        }
        return;
    }

    ReleaseViews();
    for (std::size_t i = 0; i < plan.size(); ++i) {
        HostedView hosted{plan[i], nullptr, nullptr};
        if (i > 0) {
            std::string separatorProgId;
            GetSeparatorProgId.Raise([] { return std::string("ctlNavigation_GetSeparatorProgId"); },
                                     separatorProgId);
            if (!separatorProgId.empty()) {
                hosted.separator = CreateControl(separatorProgId);
                if (hosted.separator) {
                    hosted.separator->Caption(plan[i].caption);
                }
            }
        }
        hosted.view = CreateControl(plan[i].progId);
        m_Hosted.push_back(hosted);
        if (hosted.view) {
            m_Views.Add(hosted.view, hosted.view->Name());
        }
        LayoutViews();
        if (hosted.view) {
            ViewCreated.Raise([] { return std::string("ctlNavigation_ViewCreated"); }, hosted.view,
                              plan[i].functionId);
        }
        if (m_Terminating) {
            return;
        }
        if (hosted.separator) {
            hosted.separator->Visible(true);
        }
        if (hosted.view) {
            hosted.view->Visible(true);
        }
    }
}

void ctlNavigation::ReleaseViews() {
    std::vector<HostedView> hosted = std::move(m_Hosted);
    m_Hosted.clear();
    for (const HostedView& h : hosted) {
        if (h.view) {
            ViewReleasing.Raise([] { return std::string("ctlNavigation_ViewReleasing"); }, h.view);
            RemoveControl(h.view);
        }
        if (h.separator) {
            RemoveControl(h.separator);
        }
    }
}

std::shared_ptr<ui::Extender> ctlNavigation::CreateControl(const std::string& progId) {
    const com::ClassRegistry& classes = m_Classes != nullptr ? *m_Classes : com::ClassRegistry::Instance();
    std::shared_ptr<ui::Extender> made;
    ui::GuardedCall([&progId] { return "ctlNavigation-CreateView(" + progId + ")"; },
                    [&] {
                        auto inner = std::dynamic_pointer_cast<ui::UserControl>(classes.Create(progId));
                        if (!inner) {
                            throw com::ComError::TypeMismatch(progId);
                        }
                        auto extender = std::make_shared<ui::Extender>(inner->ClassName(), inner);
                        extender->Name(ClassPart(progId) + std::to_string(m_NextControlNumber++));
                        extender->Visible(false); // shown once its creator has initialised it
                        Controls().Append(extender, nullptr);
                        inner->Initialize();
                        inner->InitNew();
                        made = extender;
                    });
    return made;
}

void ctlNavigation::RemoveControl(const std::shared_ptr<ui::Extender>& control) {
    if (m_Views.Exists(control->Name())) {
        m_Views.Remove(control->Name());
    }
    if (control->Parent() == this) {
        Controls().Remove(control->Name());
    }
}

void ctlNavigation::LayoutViews() {
    const NavRect area = ViewArea();
    std::size_t shown = 0;
    bool separators = false;
    for (const HostedView& h : m_Hosted) {
        shown += h.view ? 1 : 0;
        separators = separators || h.separator != nullptr;
    }
    if (shown == 1 && !separators) {
        for (const HostedView& h : m_Hosted) {
            if (h.view) {
                h.view->Move(area.left, area.top, area.width, area.height);
            }
        }
        return;
    }
    float top = area.top;
    auto place = [&](const std::shared_ptr<ui::Extender>& control, float fallback) {
        const float design = control->Object()->DesignHeight();
        const float height = design > 0 ? design : fallback;
        control->Move(area.left, top, area.width, height);
        top += height;
    };
    for (const HostedView& h : m_Hosted) {
        if (h.separator) {
            place(h.separator, DefaultSeparatorHeight);
        }
        if (h.view) {
            place(h.view, area.height);
        }
    }
}

void ctlNavigation::UserControl_Resize() {
    const NavRect headline = HeadlineRect();
    m_HeadlineExtender->Move(headline.left, headline.top, headline.width, headline.height);
    LayoutViews();
    Repaint();
}

void ctlNavigation::UserControl_Terminate() {
    // The nested views have been terminated with this control; they only leave the collections now.
    m_Terminating = true;
    std::vector<HostedView> hosted = std::move(m_Hosted);
    m_Hosted.clear();
    for (const HostedView& h : hosted) {
        if (h.view) {
            RemoveControl(h.view);
        }
        if (h.separator) {
            RemoveControl(h.separator);
        }
    }
}

// ---- layout ----------------------------------------------------------------------------------------------

NavRect ctlNavigation::HeadlineRect() const {
    return {0, 0, ScaleWidth(), std::min(HeadlineHeight, ScaleHeight())};
}

NavRect ctlNavigation::ToolbarButtonRect(int32_t button) const {
    ButtonSlot(button);
    float left = ButtonGap;
    for (int32_t other = 1; other < button; ++other) {
        if (m_ButtonVisible[ButtonSlot(other)]) {
            left += ButtonSize + ButtonGap;
        }
    }
    if (!m_ButtonVisible[ButtonSlot(button)]) {
        return {};
    }
    return {left, HeadlineHeight + (ToolbarHeight - ButtonSize) / 2, ButtonSize, ButtonSize};
}

NavRect ctlNavigation::PaneRect(int32_t pane) const {
    const float top = HeadlineHeight + ToolbarHeight;
    const float bottom = std::max(top, ScaleHeight());
    const DevInfoPane& devInfo = m_Panes.devInfo();
    const DevParameterPane& devParameter = m_Panes.devParameter();
    const DtmInfoPane& dtmInfo = m_Panes.dtmInfo();
    float width = 0;
    for (const NavPane* p :
         {static_cast<const NavPane*>(&devInfo), static_cast<const NavPane*>(&devParameter),
          static_cast<const NavPane*>(&dtmInfo)}) {
        if (p->Visible()) {
            width = std::max(width, p->Width());
        }
    }
    const float infoHeight = devInfo.Visible() ? std::min(devInfo.Height(), bottom - top) : 0;
    const float stateHeight = dtmInfo.Visible() ? std::min(dtmInfo.Height(), bottom - top - infoHeight) : 0;
    switch (pane) {
    case 1:
        return devInfo.Visible() ? NavRect{0, top, width, infoHeight} : NavRect{};
    case 2:
        return devParameter.Visible() ? NavRect{0, top + infoHeight, width,
                                                std::max(0.0F, bottom - top - infoHeight - stateHeight)}
                                      : NavRect{};
    case 3:
        return dtmInfo.Visible() ? NavRect{0, bottom - stateHeight, width, stateHeight} : NavRect{};
    default:
        throw com::ComError::SubscriptOutOfRange("ctlNavigation");
    }
}

NavRect ctlNavigation::TreeNodeRect(const NavTreeNode& node) const {
    const NavRect pane = PaneRect(2);
    const float top = pane.top + (m_Panes.devParameter().ShowTitleBar() ? TitleBarHeight : 0);
    const auto nodes = m_Panes.devParameter().TreeView().Nodes();
    const auto it = std::find(nodes.begin(), nodes.end(), &node);
    if (it == nodes.end() || pane.width <= 0) {
        return {};
    }
    const float row = static_cast<float>(it - nodes.begin());
    const float indent = TreeIndent * static_cast<float>(node.Level() + 1);
    return {pane.left + indent, top + row * TreeRowHeight, std::max(0.0F, pane.width - indent),
            TreeRowHeight};
}

NavRect ctlNavigation::ViewArea() const {
    const float left = std::max({PaneRect(1).width, PaneRect(2).width, PaneRect(3).width});
    const float top = HeadlineHeight + ToolbarHeight;
    return {left, top, std::max(0.0F, ScaleWidth() - left), std::max(0.0F, ScaleHeight() - top)};
}

// ---- input ---------------------------------------------------------------------------------------------

void ctlNavigation::UserToolbarButtonClick(int32_t button) {
    if (button < 1 || button > ToolbarButtonCount || !m_ButtonVisible[ButtonSlot(button)]) {
        return;
    }
    ToolbarButtonClick.Raise([] { return std::string("ctlNavigation_ToolbarButtonClick"); }, button);
}

void ctlNavigation::UserSelectNode(std::string_view key) {
    NavTreeView& tree = m_Panes.devParameter().TreeView();
    if (const NavTreeNode* node = tree.FindNode("key", key)) {
        tree.UserSelectNode(*node);
    }
}

void ctlNavigation::UserClickAt(float x, float y) {
    for (int32_t button = 1; button <= ToolbarButtonCount; ++button) {
        if (ToolbarButtonRect(button).Contains(x, y)) {
            UserToolbarButtonClick(button);
            return;
        }
    }
    NavTreeView& tree = m_Panes.devParameter().TreeView();
    for (const NavTreeNode* node : tree.Nodes()) {
        if (TreeNodeRect(*node).Contains(x, y)) {
            tree.UserSelectNode(*node);
            return;
        }
    }
}

// ---- painting ------------------------------------------------------------------------------------------

void ctlNavigation::Repaint() {
    if (!m_Terminating) {
        Refresh();
    }
}

void ctlNavigation::UserControl_Paint(ui::DisplayList& canvas) {
    const ui::Font font = GetFont();
    const float line = ui::TextHeight(font);
    canvas.FillBox(0, 0, ScaleWidth(), ScaleHeight(), BackColor());

    for (int32_t button = 1; button <= ToolbarButtonCount; ++button) {
        const NavRect r = ToolbarButtonRect(button);
        if (r.width > 0) {
            canvas.FillBox(r.left, r.top, r.left + r.width, r.top + r.height, ui::vb3DHighlight);
            canvas.Text(r.left + TextInset, r.top + TextInset, std::to_string(button), ui::vbButtonText,
                        font);
        }
    }

    auto paneFrame = [&](const NavPane& pane, const NavRect& r) {
        canvas.FillBox(r.left, r.top, r.left + r.width, r.top + r.height, pane.BackColor());
        if (pane.ShowTitleBar()) {
            canvas.FillBox(r.left, r.top, r.left + r.width, r.top + TitleBarHeight, ui::vbActiveTitleBar);
            canvas.Text(r.left + TextInset, r.top, pane.Title(), ui::vbHighlightText, font);
            return r.top + TitleBarHeight;
        }
        return r.top;
    };

    if (const NavRect r = PaneRect(1); r.height > 0) {
        const DevInfoPane& pane = m_Panes.devInfo();
        float y = paneFrame(pane, r);
        if (const auto& picture = pane.LoadedPicture()) {
            canvas.DrawPicture(picture, r.left + TextInset, y, picture->Width(), picture->Height());
            y += picture->Height();
        }
        canvas.Text(r.left + TextInset, y, pane.TagLabel() + " " + pane.TagText(), ui::vbWindowText, font);
        canvas.Text(r.left + TextInset, y + line, pane.SerialNoLabel() + " " + pane.SerialNoText(),
                    ui::vbWindowText, font);
    }

    if (const NavRect r = PaneRect(2); r.height > 0) {
        const DevParameterPane& pane = m_Panes.devParameter();
        paneFrame(pane, r);
        canvas.FillBox(r.left, r.top + (pane.ShowTitleBar() ? TitleBarHeight : 0), r.left + r.width,
                       r.top + r.height, pane.TreeView().BackColor());
        const NavTreeView& tree = pane.TreeView();
        for (const NavTreeNode* node : tree.Nodes()) {
            const NavRect row = TreeNodeRect(*node);
            ui::OleColor textColor = tree.IsNodeEnabled(*node) ? ui::vbWindowText : ui::vbGrayText;
            if (node == tree.SelectedNode()) {
                canvas.FillBox(row.left, row.top, row.left + row.width, row.top + row.height,
                               ui::vbHighlight);
                textColor = ui::vbHighlightText;
            }
            canvas.Text(row.left, row.top, node->Caption(), textColor, font);
        }
    }

    if (const NavRect r = PaneRect(3); r.height > 0) {
        const DtmInfoPane& pane = m_Panes.dtmInfo();
        float y = paneFrame(pane, r);
        const float box = line - 2 * ui::PixelsToTwipsY(1);
        canvas.FillBox(r.left + TextInset, y, r.left + TextInset + box, y + box,
                       DataStateColors[static_cast<std::size_t>(pane.DataState())]);
        canvas.Text(r.left + 2 * TextInset + box, y, pane.DataStateLabel(), ui::vbWindowText, font);
        y += line;
        canvas.Text(r.left + 2 * TextInset + box, y, pane.CurrentConnectStateLabel(), ui::vbWindowText, font);
        y += line;
        const NavCycle& cycle = pane.Cycle();
        canvas.FillBox(r.left + TextInset, y, r.left + TextInset + box, y + box,
                       cycle.CyclicRefresh() != 0 ? ui::vbHighlight : ui::vbWindowBackground);
        canvas.Text(r.left + 2 * TextInset + box, y, cycle.CyclicRefreshLabel(),
                    cycle.CyclicRefreshEnable() ? ui::vbWindowText : ui::vbGrayText, font);
        y += line;
        canvas.Text(r.left + 2 * TextInset + box, y,
                    cycle.IntervalLabel() + " " + std::to_string(cycle.Interval()) + " ms", ui::vbWindowText,
                    font);
    }
}

} // namespace platform::controls
