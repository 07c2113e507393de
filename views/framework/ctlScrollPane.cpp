#include "views/framework/ctlScrollPane.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/ui/EmbeddedDesigns.h"
#include "platform/ui/ViewDesign.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace views {

namespace ui = platform::ui;
namespace com = platform::com;
using com::Variant;

namespace {

std::string_view EmbeddedPaneDesign() {
    const auto text = ui::EmbeddedDesign(ctlScrollPane::ClassName);
    if (!text) {
        throw com::ComError(ui::errDesign, "no design for ctlScrollPane", ctlScrollPane::ClassName);
    }
    return *text;
}

// A length as a 32-bit whole number, halves to even as the toolkit converts.
int32_t WholeLength(double value) {
    return com::CLng(Variant(value));
}

// A scroll-bar quantity: halves to even, held within 16 bits (and at least `low`).
int16_t ScrollQuantity(double value, int16_t low) {
    const double rounded = std::nearbyint(value);
    const double held = std::clamp(rounded, static_cast<double>(low),
                                   static_cast<double>(std::numeric_limits<int16_t>::max()));
    return static_cast<int16_t>(held);
}

} // namespace

ctlScrollPane::ctlScrollPane() : ctlScrollPane(EmbeddedPaneDesign()) {}

ctlScrollPane::ctlScrollPane(std::string_view designText, const ui::KindRegistry& kinds)
    : UserControl(ClassName) {
    ui::LoadDesign(*this, designText, kinds);
    Wire();
}

void ctlScrollPane::Wire() {
    m_VScroll = &Get<ui::VScrollBar>("VScroll");
    m_StoredWidth = WholeLength(ScaleWidth());
    m_StoredHeight = WholeLength(ScaleHeight());
    // The children follow the thumb while it is dragged, and every change of the value.
    m_VScroll->Change.Connect([this] { Scroll_controls(m_VScroll->Value()); });
    m_VScroll->Scroll.Connect([this] { Scroll_controls(m_VScroll->Value()); });
}

std::vector<ui::PropertySpec> ctlScrollPane::DesignKeys() {
    return {ui::DesignKey("BackColor", ui::PropType::Color)};
}

void ctlScrollPane::BackColor(ui::OleColor color) {
    if (color != UserControl::BackColor()) {
        UserControl::BackColor(color);
        PropertyChanged("BackColor");
    }
}

std::vector<ui::Control*> ctlScrollPane::Children() const {
    std::vector<ui::Control*> children;
    for (const ui::ControlPtr& control : Controls()) {
        // Only what lies directly in the pane scrolls (a control inside a child's frame moves with it),
        // and a non-visual control has no place to move.
        if (control.get() != m_VScroll && control->Container() == nullptr && control->IsVisual()) {
            children.push_back(control.get());
        }
    }
    return children;
}

int32_t ctlScrollPane::GetClientWidth() const {
    return m_StoredWidth - WholeLength(m_VScroll->Width()) - ScrollBarGap;
}

void ctlScrollPane::UpdateScrollBar() {
    const double height = ScaleHeight();
    m_VScroll->LargeChange(ScrollQuantity(height * 0.8, 1));
    m_VScroll->SmallChange(ScrollQuantity(height * 0.1, 1));

    int32_t bottom = 0;
    for (const ui::Control* child : Children()) {
        bottom = std::max(bottom, WholeLength(static_cast<double>(ContentTop(*child)) + child->Height()));
    }

    if (height >= bottom) {
        if (m_VScroll->Visible()) {
            m_VScroll->Visible(false);
        }
        // Without a scroll bar nothing could bring back what was scrolled out above the top edge.
        if (m_VScroll->Value() != m_VScroll->Min()) {
            m_VScroll->Value(m_VScroll->Min());
        }
        return;
    }
    if (!m_VScroll->Visible()) {
        m_VScroll->Visible(true);
    }
    // A maximum below the value moves the value, whose change event scrolls the children.
    m_VScroll->Max(ScrollQuantity(static_cast<double>(bottom) - height + 100, 0));
}

void ctlScrollPane::Scroll_controls(int16_t value) {
    const int32_t offset = WholeLength(static_cast<double>(m_ScrollOrigin) - value);
    if (offset == 0) {
        return;
    }
    for (ui::Control* child : Children()) {
        try {
            child->Top(child->Top() + static_cast<float>(offset));
        } catch (const std::exception&) {
            // A child whose Top cannot be set is passed over.
        }
    }
    m_ScrollOrigin = value;
}

void ctlScrollPane::ScrollValue(int16_t value) {
    const int16_t low = std::min(m_VScroll->Min(), m_VScroll->Max());
    const int16_t high = std::max(m_VScroll->Min(), m_VScroll->Max());
    m_VScroll->Value(std::clamp(value, low, high));
}

ui::Control& ctlScrollPane::AddControl(const std::string& progId, const std::string& name) {
    m_ScrollOrigin = 0;
    ui::Control& control = Controls().Add(progId, name);
    // A user control made at run time keeps the extent it was created with; its extender starts
    // without a size, so the height is taken from the control itself.
    float height = control.Height();
    if (const auto* extender = dynamic_cast<const ui::Extender*>(&control);
        extender != nullptr && height == 0) {
        height = extender->Object()->ScaleHeight();
    }
    control.Move(0, 0, static_cast<float>(std::max(GetClientWidth(), 0)), height);
    UpdateScrollBar();
    Scroll_controls(m_VScroll->Value());
    return control;
}

void ctlScrollPane::RemoveControl(const std::string& name) {
    Controls().Remove(name);
}

void ctlScrollPane::UserControl_InitProperties() {
    UserControl::BackColor(DefaultBackColor);
}

void ctlScrollPane::UserControl_ReadProperties(const com::PropertyBag& bag) {
    UserControl::BackColor(static_cast<ui::OleColor>(
        com::CLng(bag.ReadProperty("BackColor", Variant(static_cast<int32_t>(DefaultBackColor))))));
}

void ctlScrollPane::UserControl_WriteProperties(com::PropertyBag& bag) {
    bag.WriteProperty("BackColor", Variant(static_cast<int32_t>(BackColor())),
                      Variant(static_cast<int32_t>(DefaultBackColor)));
}

void ctlScrollPane::UserControl_Resize() {
    const int32_t width = WholeLength(ScaleWidth());
    const int32_t change = width - m_StoredWidth;
    if (change != 0) {
        // Children keep their distance to the right edge; a width that would go negative raises.
        for (ui::Control* child : Children()) {
            child->Width(child->Width() + static_cast<float>(change));
        }
    }
    m_StoredWidth = width;
    const int32_t height = WholeLength(ScaleHeight());
    if (height != m_StoredHeight) {
        UpdateScrollBar();
    }
    m_StoredHeight = height;
    m_VScroll->Left(static_cast<float>(GetClientWidth()));
    if (ScaleHeight() > ScrollBarGap) {
        m_VScroll->Height(ScaleHeight() - ScrollBarGap);
    }
}

void ctlScrollPane::UserControl_Show() {
    UpdateScrollBar();
}

void ScrollHostingPaneTo(const ui::UserControl& page, const ui::Control* found) {
    if (found == nullptr) {
        return;
    }
    try {
        auto* pane = dynamic_cast<ctlScrollPane*>(page.ParentView());
        if (pane == nullptr) {
            return;
        }
        const float top = found->ViewTop();
        pane->ScrollValue(ScrollQuantity(top, std::numeric_limits<int16_t>::min()));
    } catch (const std::exception&) {
        // Scrolling is a courtesy of the jump; the control was found all the same.
    }
}

} // namespace views
