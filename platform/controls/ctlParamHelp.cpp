#include "platform/controls/ctlParamHelp.h"

#include "platform/ui/Control.h"

#include <algorithm>

namespace platform::controls {

using platform::com::PropertyBag;
using platform::com::Variant;
using platform::ui::Control;

namespace {

constexpr float TextMargin = 60;

// The control on the view whose inner window has this handle, or null.
Control* FindByWindow(platform::ui::UserControl& view, int32_t hWnd) {
    for (const auto& control : view.Controls()) {
        if (auto* extender = dynamic_cast<platform::ui::Extender*>(control.get())) {
            if (extender->Object() && extender->Object()->hWnd() == hWnd) {
                return control.get();
            }
        }
    }
    return nullptr;
}

} // namespace

ctlParamHelp::ctlParamHelp() : UserControl("ctlParamHelp") {}

void ctlParamHelp::HelpText(std::string text) {
    m_HelpText = std::move(text);
    if (m_Showing) {
        Refresh();
    }
}

void ctlParamHelp::ShowHelp(int32_t hWnd) {
    m_ShownFor = hWnd;
    ++m_ShowCount;
    m_Showing = true;
    if (platform::ui::Extender* extender = Extender()) {
        if (UserControl* view = extender->Parent()) {
            if (Control* target = FindByWindow(*view, hWnd)) {
                PlaceNextTo(*target);
            }
        }
        extender->ZOrder(0); // over the controls it explains
        extender->Visible(true);
    }
    ShowWindow();
    Refresh();
}

void ctlParamHelp::HideHelp() {
    m_Showing = false;
    if (platform::ui::Extender* extender = Extender()) {
        extender->Visible(false);
    }
    Hide();
}

void ctlParamHelp::PlaceNextTo(const Control& target) {
    platform::ui::Extender* extender = Extender();
    UserControl* view = extender->Parent();
    // Positions are worked out in view coordinates and then made relative to the box's own container.
    float left = extender->ViewLeft();
    float top = extender->ViewTop();
    const float width = extender->Width();
    const float height = extender->Height();
    if (m_AutoPosition & hapFollowLeft) {
        left = target.ViewLeft();
    }
    if (m_AutoPosition & hapFollowTop) {
        top = target.ViewTop() + target.Height();
        if (top + height > view->ScaleHeight() && target.ViewTop() >= height) {
            top = target.ViewTop() - height;
        }
    }
    if ((m_AutoPosition & hapKeepInsideX) && left + width > view->ScaleWidth()) {
        left = std::max(0.0f, view->ScaleWidth() - width);
    }
    if ((m_AutoPosition & hapKeepInsideY) && top + height > view->ScaleHeight()) {
        top = std::max(0.0f, view->ScaleHeight() - height);
    }
    const Control* container = extender->Container();
    const float offsetLeft = container ? container->ViewLeft() : 0;
    const float offsetTop = container ? container->ViewTop() : 0;
    extender->Move(left - offsetLeft, top - offsetTop);
}

void ctlParamHelp::UserControl_InitProperties() {
    m_AutoPosition = 0;
}

void ctlParamHelp::UserControl_ReadProperties(const PropertyBag& bag) {
    m_AutoPosition = platform::com::CLng(bag.ReadProperty("autoposition", Variant(int32_t{0})));
}

void ctlParamHelp::UserControl_WriteProperties(PropertyBag& bag) {
    bag.WriteProperty("autoposition", Variant(m_AutoPosition), Variant(int32_t{0}));
}

void ctlParamHelp::UserControl_Paint(platform::ui::DisplayList& canvas) {
    if (!m_Showing) {
        return;
    }
    canvas.FillBox(0, 0, ScaleWidth(), ScaleHeight(), platform::ui::vbInfoBackground);
    canvas.Text(TextMargin, TextMargin, m_HelpText, platform::ui::vbInfoText, GetFont());
}

} // namespace platform::controls
