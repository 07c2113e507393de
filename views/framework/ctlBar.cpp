#include "views/framework/ctlBar.h"

#include "platform/com/ComError.h"
#include "platform/controls/Scale.h"
#include "platform/ui/EmbeddedDesigns.h"
#include "platform/ui/ViewDesign.h"

#include <cmath>
#include <string_view>

namespace views {

using platform::com::Variant;
namespace ui = platform::ui;
namespace com = platform::com;

namespace {

std::string_view EmbeddedBarDesign() {
    const auto text = ui::EmbeddedDesign(ctlBar::ClassName);
    if (!text) {
        throw com::ComError(ui::errDesign, "no design for ctlBar", ctlBar::ClassName);
    }
    return *text;
}

// The number a displayed value stands for; Empty counts as 0. Nothing for a value that is no number
// (Null, a text that is not numeric, an object): it cannot be placed on the bar.
std::optional<double> NumberOf(const Variant& value) {
    if (value.IsEmpty()) {
        return 0.0;
    }
    if (value.IsObject() || value.IsArray() || !com::IsNumeric(value)) {
        return std::nullopt;
    }
    try {
        return com::CDbl(value);
    } catch (const com::ComError&) {
        return std::nullopt;
    }
}

// Variant comparison as the property Lets make it. Two Null values are alike; Null against anything
// else differs (so a value that became unknown is shown as such, not kept from before). Objects and
// arrays, which the ordinary comparison refuses, compare by identity and contents.
bool Differs(const Variant& a, const Variant& b) {
    if (a.IsNull() || b.IsNull()) {
        return a.IsNull() != b.IsNull();
    }
    if (a.IsObject() || b.IsObject() || a.IsArray() || b.IsArray()) {
        return !(a == b);
    }
    const auto equal = com::VbEqual(a, b);
    return !equal.value_or(false);
}

// A stored or designed range bound. A Single (a design file holds bounds as Single) goes through its
// text form as the Let does, so 0.1 stays 0.1; a Double is taken as it is, so a saved bound comes back
// with every bit.
double StoredBound(const Variant& value) {
    if (value.Type() == com::VarType::Single) {
        return com::CDbl(Variant(com::CStr(value)));
    }
    return com::CDbl(value);
}

Variant ColorValue(ui::OleColor color) {
    return Variant(static_cast<int32_t>(color));
}

ui::OleColor ColorOf(const Variant& value) {
    return static_cast<ui::OleColor>(com::CLng(value));
}

} // namespace

ctlBar::ctlBar(const ui::KindRegistry& kinds) : ctlBar(EmbeddedBarDesign(), kinds) {}

ctlBar::ctlBar(std::string_view designText, const ui::KindRegistry& kinds) : UserControl(ClassName) {
    ui::LoadDesign(*this, designText, kinds);
    Wire();
}

void ctlBar::Wire() {
    m_ScaleSite = &Get<ui::Extender>("Scale1");
    m_Scale = m_ScaleSite->ObjectAs<platform::controls::Scale>().get();
    if (m_Scale == nullptr) {
        throw com::ComError::TypeMismatch("Scale1");
    }
    // The scale is owned by this control's collection, so the handler never outlives the bar.
    m_Scale->Changed.Connect([this] { Refresh(); });
}

std::vector<ui::PropertySpec> ctlBar::DesignKeys() {
    return {ui::DesignKey("Color", ui::PropType::Color), ui::DesignKey("LimitColor", ui::PropType::Color),
            ui::DesignKey("RangeMin", ui::PropType::Single), ui::DesignKey("RangeMax", ui::PropType::Single),
            ui::DesignKey("Mirrored", ui::PropType::Boolean)};
}

std::string ctlBar::Caption() const {
    return m_Scale->Caption();
}

void ctlBar::Caption(const std::string& caption) {
    if (caption != m_Scale->Caption()) {
        m_Scale->Caption(caption);
        PropertyChanged("Caption");
    }
}

void ctlBar::Color(OleColor color) {
    if (color != m_Color) {
        m_Color = color;
        PropertyChanged("Color");
        Refresh();
    }
}

void ctlBar::LimitColor(OleColor color) {
    if (color != m_LimitColor) {
        m_LimitColor = color;
        PropertyChanged("LimitColor");
        Refresh();
    }
}

Variant ctlBar::RangeMin() const {
    return Variant(m_Scale->DisplayMin());
}

Variant ctlBar::RangeMax() const {
    return Variant(m_Scale->DisplayMax());
}

void ctlBar::RangeMin(const Variant& value) {
    SetRangeBound(value, true);
}

void ctlBar::RangeMax(const Variant& value) {
    SetRangeBound(value, false);
}

void ctlBar::SetRangeBound(const Variant& value, bool minimum) {
    const double shown = minimum ? m_Scale->DisplayMin() : m_Scale->DisplayMax();
    if (!Differs(Variant(shown), value)) {
        return;
    }
    // Through the text form, so a Single keeps its shortest decimal form (0.1 stays 0.1).
    const double bound = com::CDbl(Variant(com::CStr(value)));
    if (minimum) {
        m_Scale->RangeMin(bound);
        m_Scale->DisplayMin(m_Scale->RangeMin());
        PropertyChanged("RangeMin");
    } else {
        m_Scale->RangeMax(bound);
        m_Scale->DisplayMax(m_Scale->RangeMax());
        PropertyChanged("RangeMax");
    }
    Refresh();
}

void ctlBar::SetDisplayed(Variant& member, const Variant& value) {
    if (Differs(member, value)) {
        member = value;
        Refresh();
    }
}

void ctlBar::Value(const Variant& value) {
    SetDisplayed(m_Value, value);
}

void ctlBar::LimitMin(const Variant& value) {
    SetDisplayed(m_LimitMin, value);
}

void ctlBar::LimitMax(const Variant& value) {
    SetDisplayed(m_LimitMax, value);
}

bool ctlBar::Mirrored() const {
    return m_Scale->Mirrored();
}

void ctlBar::Mirrored(bool mirrored) {
    if (mirrored != m_Scale->Mirrored()) {
        m_Scale->Mirrored(mirrored);
        PropertyChanged("Mirrored");
        Refresh();
    }
}

int16_t ctlBar::UserLanguage() const {
    return m_Scale->UserLanguage();
}

void ctlBar::UserLanguage(int16_t language) {
    if (language != m_Scale->UserLanguage()) {
        m_Scale->UserLanguage(language);
    }
}

void ctlBar::UserControl_InitProperties() {
    m_Scale->Caption("");
    m_Color = 0;
    m_LimitColor = 0;
    m_Scale->RangeMin(0);
    m_Scale->DisplayMin(0);
    m_Scale->RangeMax(100);
    m_Scale->DisplayMax(100);
    m_Scale->Mirrored(false);
}

void ctlBar::UserControl_ReadProperties(const com::PropertyBag& bag) {
    m_Scale->Caption(com::CStr(bag.ReadProperty("Caption", Variant(""))));
    m_Color = ColorOf(bag.ReadProperty("Color", ColorValue(0)));
    m_LimitColor = ColorOf(bag.ReadProperty("LimitColor", ColorValue(0)));
    const double rangeMin = StoredBound(bag.ReadProperty("RangeMin", Variant(0.0)));
    const double rangeMax = StoredBound(bag.ReadProperty("RangeMax", Variant(100.0)));
    m_Scale->RangeMin(rangeMin);
    m_Scale->DisplayMin(rangeMin);
    m_Scale->RangeMax(rangeMax);
    m_Scale->DisplayMax(rangeMax);
    m_Scale->Mirrored(com::CBool(bag.ReadProperty("Mirrored", Variant(false))));
}

void ctlBar::UserControl_WriteProperties(com::PropertyBag& bag) {
    bag.WriteProperty("Caption", Variant(m_Scale->Caption()), Variant(""));
    bag.WriteProperty("Color", ColorValue(m_Color), ColorValue(0));
    bag.WriteProperty("LimitColor", ColorValue(m_LimitColor), ColorValue(0));
    bag.WriteProperty("RangeMin", Variant(m_Scale->DisplayMin()), Variant(0.0));
    bag.WriteProperty("RangeMax", Variant(m_Scale->DisplayMax()), Variant(100.0));
    bag.WriteProperty("Mirrored", Variant(m_Scale->Mirrored()), Variant(false));
}

void ctlBar::UserControl_Resize() {
    const float quarter = ScaleHeight() * 0.25f;
    m_ScaleSite->Move(0, quarter, ScaleWidth(), quarter * 3);
    Refresh();
}

void ctlBar::UserControl_Show() {
    m_Scale->SetOption(ScaleShowOption, true);
}

void ctlBar::UserControl_Paint(ui::DisplayList& canvas) {
    const float pixel = ScaleX(1);
    const float width = ScaleWidth() - pixel;
    const float height = ScaleHeight() * 0.25f;
    // The toolkit fills a box including both corners, so a box of zero width still shows as a line
    // one pixel wide; the display list's right edge is exclusive, hence the pixel added.
    auto box = [&](float x1, float x2, ui::OleColor color) {
        if (x1 == x2) {
            canvas.FillBox(x1, 0, x1 + pixel, height, color);
        } else {
            canvas.FillBox(x1, 0, x2, height, color);
        }
    };

    const double lo = m_Scale->DisplayMin();
    const double hi = m_Scale->DisplayMax();
    const bool hasRange = lo != hi;
    const float span = static_cast<float>(hi - lo);
    auto position = [&](double value) { return static_cast<float>((value - lo) * width / span); };

    const std::optional<double> value = NumberOf(m_Value);
    float valueX = 0;
    float zeroX = 0;
    if (hasRange) {
        valueX = value ? position(*value) : 0;
        zeroX = lo >= 0 ? 0 : static_cast<float>(std::fabs(lo) * width / span);
    }
    if (!value) {
        // A value that is no number has no place on the bar: the whole bar area is cleared.
        box(0, width, BackColor());
    } else {
        box(valueX, width, BackColor());
        box(zeroX, m_Scale->Mirrored() ? width - valueX : valueX, m_Color);
    }
    if (hasRange) {
        for (const Variant* limit : {&m_LimitMin, &m_LimitMax}) {
            if (const auto number = NumberOf(*limit)) {
                const float x = position(*number);
                box(x, x, m_LimitColor);
            }
        }
    }
}

} // namespace views
