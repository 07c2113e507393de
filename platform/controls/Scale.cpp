#include "platform/controls/Scale.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/ui/Control.h"

#include <algorithm>
#include <cmath>

namespace platform::controls {

namespace {

constexpr float TickLength = 90;
constexpr float TextGap = 30;

} // namespace

Scale::Scale() : UserControl("Scale") {}

void Scale::UserControl_InitProperties() {
    m_Caption.clear();
    m_RangeMin = m_DisplayMin = 0;
    m_RangeMax = m_DisplayMax = 100;
    m_Mirrored = false;
}

void Scale::Caption(std::string caption) {
    if (caption != m_Caption) {
        m_Caption = std::move(caption);
        ShownChanged();
    }
}

void Scale::Mirrored(bool mirrored) {
    if (mirrored != m_Mirrored) {
        m_Mirrored = mirrored;
        ShownChanged();
    }
}

void Scale::SetBound(double& member, double value, bool shown) {
    // A NaN or infinite bound would put every number and mark of the bar at a meaningless place.
    if (!std::isfinite(value)) {
        throw com::ComError(ui::errInvalidPropertyValue, "Invalid property value", "Scale");
    }
    if (value == member) {
        return;
    }
    member = value;
    if (shown) {
        ShownChanged();
    }
}

void Scale::SetOption(int32_t option, bool on) {
    m_Options[option] = on;
}

bool Scale::Option(int32_t option) const {
    const auto it = m_Options.find(option);
    return it != m_Options.end() && it->second;
}

void Scale::ShownChanged() {
    Refresh();
    Changed.Raise([] { return std::string("Scale_Changed"); });
}

float Scale::PositionOf(double value) const {
    const float width = ScaleWidth() - ui::PixelsToTwipsX(1);
    if (m_DisplayMin == m_DisplayMax) {
        return 0;
    }
    const float x = static_cast<float>((value - m_DisplayMin) * width / (m_DisplayMax - m_DisplayMin));
    return m_Mirrored ? width - x : x;
}

void Scale::UserControl_Paint(ui::DisplayList& canvas) {
    const float width = ScaleWidth();
    const float drawWidth = width - ui::PixelsToTwipsX(1);
    const float height = ScaleHeight();
    const ui::Font font = GetFont();
    canvas.FillBox(0, 0, width, height, BackColor());
    canvas.Line(0, 0, drawWidth, 0, ui::vbWindowText);

    auto label = [&](float x, double value) {
        const std::string text = com::CStr(com::Variant(value));
        const float textWidth = ui::TextWidth(text, font);
        const float left = std::clamp(x - textWidth / 2, 0.0F, std::max(0.0F, width - textWidth));
        canvas.Text(left, TickLength + TextGap, text, ui::vbWindowText, font);
    };
    if (m_DisplayMin == m_DisplayMax) {
        label(0, m_DisplayMin);
    } else {
        for (int i = 0; i <= TickIntervals; ++i) {
            const double value = m_DisplayMin + (m_DisplayMax - m_DisplayMin) * i / TickIntervals;
            const float x = PositionOf(value);
            canvas.Line(x, 0, x, TickLength, ui::vbWindowText);
            label(x, value);
        }
    }
    if (!m_Caption.empty()) {
        const float textWidth = ui::TextWidth(m_Caption, font);
        const float top = TickLength + TextGap + ui::TextHeight(font);
        canvas.Text(std::max(0.0F, (width - textWidth) / 2), top, m_Caption, ui::vbWindowText, font);
    }
}

} // namespace platform::controls
