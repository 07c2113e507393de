#include "platform/ui/Control.h"

#include "platform/ui/UserControl.h"

#include <cmath>

namespace platform::ui {

namespace {

[[noreturn]] void InvalidValue(const Control& control) {
    throw com::ComError(errInvalidPropertyValue, "Invalid property value", control.Name());
}

} // namespace

Control::Control(std::string typeName) : m_TypeName(std::move(typeName)) {}

Control::~Control() = default;

int16_t Control::Index() const {
    if (!m_Index) {
        throw com::ComError(errObjectNotAnArray, "Object not an array", m_Name);
    }
    return *m_Index;
}

void Control::Container(Control* container) {
    if (container != nullptr) {
        if (!container->IsContainer() || container->m_Parent != m_Parent) {
            throw com::ComError::InvalidProcedureCall(m_Name);
        }
        for (Control* up = container; up != nullptr; up = up->m_Container) {
            if (up == this) {
                throw com::ComError::InvalidProcedureCall(m_Name);
            }
        }
    }
    m_Container = container;
}

void Control::Move(float left, std::optional<float> top, std::optional<float> width,
                   std::optional<float> height) {
    const float newTop = top.value_or(m_Top);
    const float newWidth = width.value_or(m_Width);
    const float newHeight = height.value_or(m_Height);
    if (newWidth < 0 || newHeight < 0 || !std::isfinite(left) || !std::isfinite(newTop) ||
        !std::isfinite(newWidth) || !std::isfinite(newHeight)) {
        InvalidValue(*this);
    }
    const bool resized = newWidth != m_Width || newHeight != m_Height;
    const bool moved = resized || left != m_Left || newTop != m_Top;
    m_Left = left;
    m_Top = newTop;
    m_Width = newWidth;
    m_Height = newHeight;
    if (moved) {
        OnMoved(resized);
    }
}

float Control::ViewLeft() const {
    float left = m_Left;
    for (const Control* up = m_Container; up != nullptr; up = up->m_Container) {
        left += up->m_Left;
    }
    return left;
}

float Control::ViewTop() const {
    float top = m_Top;
    for (const Control* up = m_Container; up != nullptr; up = up->m_Container) {
        top += up->m_Top;
    }
    return top;
}

void Control::Visible(bool visible) {
    if (visible == m_Visible) {
        return;
    }
    m_Visible = visible;
    if (!visible && m_Parent != nullptr && m_Parent->ActiveControl() == this) {
        m_Parent->FocusNext();
    }
    OnVisibleChanged();
}

bool Control::IsShownInView() const {
    for (const Control* c = this; c != nullptr; c = c->m_Container) {
        if (!c->m_Visible) {
            return false;
        }
    }
    return true;
}

void Control::Enabled(bool enabled) {
    m_Enabled = enabled;
    OnEnabledSet();
}

void Control::Caption(std::string caption) {
    if (caption == m_Caption) {
        return;
    }
    m_Caption = std::move(caption);
    OnCaptionChanged();
}

void Control::SetFont(const Font& font) {
    if (font.size <= 0 || !std::isfinite(font.size)) {
        InvalidValue(*this);
    }
    m_Font = font;
    ApplyAutoSize();
}

void Control::AutoSize(bool autoSize) {
    m_AutoSize = autoSize;
    ApplyAutoSize();
}

void Control::ApplyAutoSize() {
    if (!m_AutoSize) {
        return;
    }
    if (auto size = ContentSize()) {
        Move(m_Left, m_Top, size->first, size->second);
    }
}

void Control::SetFocus() {
    if (m_Parent == nullptr) {
        throw com::ComError::InvalidProcedureCall(m_Name);
    }
    m_Parent->FocusControl(*this);
}

bool Control::HasFocus() const {
    return m_Parent != nullptr && m_Parent->ActiveControl() == this;
}

void Control::ZOrder(int16_t position) {
    if (m_Parent != nullptr) {
        m_Parent->ZOrder(*this, position);
    }
}

std::string Control::TracePlace() const {
    std::string place = m_Parent != nullptr ? m_Parent->ClassName() : std::string("(no view)");
    place += "-" + m_Name;
    if (m_Index) {
        place += "(" + std::to_string(*m_Index) + ")";
    }
    return place;
}

void Control::OnUserClick() {
    Raise(Click, "Click");
}

void Control::UserClick() {
    if (AcceptsInput()) {
        OnUserClick();
    }
}

int16_t Control::UserKeyDown(int16_t keyCode, int16_t shift) {
    if (AcceptsInput()) {
        Raise(KeyDown, "KeyDown", keyCode, shift);
    }
    return keyCode;
}

void Control::UserKeyUp(int16_t keyCode, int16_t shift) {
    if (AcceptsInput()) {
        Raise(KeyUp, "KeyUp", keyCode, shift);
    }
}

void Control::UserMouseDown(int16_t button, int16_t shift, float x, float y) {
    if (AcceptsInput()) {
        Raise(MouseDown, "MouseDown", button, shift, x, y);
    }
}

void Control::UserMouseUp(int16_t button, int16_t shift, float x, float y) {
    if (AcceptsInput()) {
        Raise(MouseUp, "MouseUp", button, shift, x, y);
    }
}

void Control::UserMouseMove(int16_t button, int16_t shift, float x, float y) {
    if (AcceptsInput()) {
        Raise(MouseMove, "MouseMove", button, shift, x, y);
    }
}

} // namespace platform::ui
