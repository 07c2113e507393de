// ctlBar: the bar graph (one measured value as a horizontal bar with two limit marks above a scale).
#pragma once

#include "platform/com/PropertyBag.h"
#include "platform/com/Variant.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/UserControl.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::controls {
class Scale;
} // namespace platform::controls

namespace views {

// The bar paints its bar, the background beyond the value and the limit marks into the top quarter of
// its display list; its scale "Scale1" (design ctlBar.design.xml) takes the lower three quarters and
// draws ticks, numbers and caption. Caption, range, Mirrored and UserLanguage live in the scale; the
// bar holds colours, value and limits. Positions are not clamped: what lies outside the control is
// clipped away by the display list. A zero-width box (an empty bar, a limit mark) paints one pixel
// wide, as the toolkit fills a box including both corners.
class ctlBar : public platform::ui::UserControl {
public:
    using Variant = platform::com::Variant;
    using OleColor = platform::ui::OleColor;

    static constexpr const char* ClassName = "ctlBar";
    // The drawing option the bar switches on in its scale each time it is shown.
    static constexpr int32_t ScaleShowOption = 13003;

    // Builds the scale from the embedded design with the kinds given (they must hold "Scale").
    explicit ctlBar(const platform::ui::KindRegistry& kinds = platform::ui::KindRegistry::Instance());
    // The same from a design text (tests).
    ctlBar(std::string_view designText, const platform::ui::KindRegistry& kinds);

    // The design keys a hosting design may store for the bar. A design's "caption" attribute is the
    // common one of the extender, not the scale's: the hosting view sets Caption.
    static std::vector<platform::ui::PropertySpec> DesignKeys();

    std::string Caption() const;
    void Caption(const std::string& caption);
    OleColor Color() const { return m_Color; }
    void Color(OleColor color);
    OleColor LimitColor() const { return m_LimitColor; }
    void LimitColor(OleColor color);
    // The scale's display minimum / maximum as a Double.
    Variant RangeMin() const;
    // A value that differs from the display bound goes, through its text form, into the scale's range
    // bound; what the scale keeps of it becomes the display bound. A value without a number as its text
    // (Null, Empty, "abc", an object) raises the conversion error and changes nothing.
    void RangeMin(const Variant& value);
    Variant RangeMax() const;
    void RangeMax(const Variant& value);
    const Variant& Value() const { return m_Value; }
    void Value(const Variant& value);
    bool Mirrored() const;
    void Mirrored(bool mirrored);
    int16_t UserLanguage() const;
    void UserLanguage(int16_t language);
    const Variant& LimitMin() const { return m_LimitMin; }
    void LimitMin(const Variant& value);
    const Variant& LimitMax() const { return m_LimitMax; }
    void LimitMax(const Variant& value);

    platform::controls::Scale& Scale1() const { return *m_Scale; }

protected:
    void UserControl_InitProperties() override;
    void UserControl_ReadProperties(const platform::com::PropertyBag& bag) override;
    void UserControl_WriteProperties(platform::com::PropertyBag& bag) override;
    void UserControl_Resize() override;
    void UserControl_Show() override;
    void UserControl_Paint(platform::ui::DisplayList& canvas) override;

private:
    void Wire();
    void SetRangeBound(const Variant& value, bool minimum);
    // A displayed member changed: store it and repaint; nothing when the value compares equal.
    void SetDisplayed(Variant& member, const Variant& value);

    platform::controls::Scale* m_Scale = nullptr;
    platform::ui::Extender* m_ScaleSite = nullptr;
    OleColor m_Color = 0;
    OleColor m_LimitColor = 0;
    Variant m_Value;
    Variant m_LimitMin;
    Variant m_LimitMax;
};

} // namespace views
