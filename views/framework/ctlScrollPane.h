// ctlScrollPane: the vertical scrolling container into which the tabbed block view adds its block pages.
#pragma once

#include "platform/com/PropertyBag.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/UserControl.h"
#include "views/framework/ViewSearch.h"
#include "views/framework/ctlProfilViewDyn.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace views {

// The pane's one design control is the scroll bar "VScroll" (design ctlScrollPane.design.xml); every
// other control lying directly in the pane is a child (normally a page added by AddControl). The pane
// scrolls by moving its children: the scroll origin is the content position shown at the pane's top
// edge, so a child's position in the content (ContentTop) is its Top plus the origin and stays the same
// while it scrolls. The scroll bar shows only while the children reach below the bottom edge. Lengths are
// twips. The scroll range and steps are 16-bit: a range or step that would not fit is held at 32767 (a
// step below 1 at 1) rather than failing, so a very tall page stays usable up to that point.
class ctlScrollPane : public platform::ui::UserControl, public NavigationSearch, public IScrollPane {
public:
    static constexpr const char* ClassName = "ctlScrollPane";
    static constexpr platform::ui::OleColor DefaultBackColor = platform::ui::vbButtonFace;
    // Between the scroll bar and the children on the right, and below the scroll bar.
    static constexpr int32_t ScrollBarGap = 40;

    ctlScrollPane();
    // From a design text (tests).
    explicit ctlScrollPane(std::string_view designText,
                           const platform::ui::KindRegistry& kinds = platform::ui::KindRegistry::Instance());

    // The design keys a hosting design may store for the pane.
    static std::vector<platform::ui::PropertySpec> DesignKeys();

    platform::ui::OleColor BackColor() const { return UserControl::BackColor(); }
    void BackColor(platform::ui::OleColor color);

    // Scrolls to the value held within the scroll bar's Min and Max.
    void ScrollValue(int16_t value);
    // Moves the children from the applied scroll offset to the new one.
    void Scroll_controls(int16_t value);

    // Creates a child by ProgID (hidden; the caller shows it) at the top left, as wide as the client area,
    // and scrolls it to the current scroll position as far as the new range allows. The toolkit's errors
    // (a name in use, an unknown ProgID) reach the caller.
    platform::ui::Control& AddControl(const std::string& progId, const std::string& name) override;
    // Removes the child; a name that is no child raises the toolkit's 730. The scroll bar follows at the
    // next AddControl, resize or show.
    void RemoveControl(const std::string& name) override;

    platform::ui::VScrollBar& VScroll() const { return *m_VScroll; }
    float ScrollOrigin() const { return m_ScrollOrigin; }
    // A child's top in the content (its Top as read through the scroll origin).
    float ContentTop(const platform::ui::Control& child) const { return child.Top() + m_ScrollOrigin; }

protected:
    const platform::ui::ControlCollection& NavigationControls() const override { return Controls(); }
    std::string NavigationKeyPrefix() const override { return std::string(ClassName) + "_"; }

    void UserControl_InitProperties() override;
    void UserControl_ReadProperties(const platform::com::PropertyBag& bag) override;
    void UserControl_WriteProperties(platform::com::PropertyBag& bag) override;
    void UserControl_Resize() override;
    void UserControl_Show() override;

private:
    void Wire();
    std::vector<platform::ui::Control*> Children() const;
    int32_t GetClientWidth() const;
    void UpdateScrollBar();

    platform::ui::VScrollBar* m_VScroll = nullptr;
    int32_t m_StoredWidth = 0;
    int32_t m_StoredHeight = 0;
    float m_ScrollOrigin = 0;
};

// For a block page after a jump found a control on it: when the page lies in a scrolling pane, scrolls
// the pane so that the control comes to the top edge. The control's top is taken in the page's
// coordinates (a control inside a frame counts the frame's top too). Every failure is ignored.
void ScrollHostingPaneTo(const platform::ui::UserControl& page, const platform::ui::Control* found);

} // namespace views
