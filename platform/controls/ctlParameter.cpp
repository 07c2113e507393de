#include "platform/controls/ctlParameter.h"

#include "platform/com/ComError.h"
#include "platform/os/VbString.h"
#include "platform/ui/Control.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace platform::controls {

using platform::com::PropertyBag;
using platform::com::Variant;
using platform::com::VarType;
namespace ui = platform::ui;

namespace {

constexpr float IconSize = 240;  // a 16-pixel picture at 15 twips per pixel
constexpr float TextIndent = 45; // text inside its box
constexpr float TextTop = 30;
constexpr int32_t DefaultLabelPercent = 40;
constexpr int32_t DefaultUnitPercent = 15;
constexpr int16_t KeyReturn = 13;
constexpr int16_t KeyEscape = 27;

[[noreturn]] void InvalidValue(const char* property) {
    throw com::ComError(ui::errInvalidPropertyValue, "Invalid property value",
                        std::string("ctlParameter.") + property);
}

std::vector<std::string> SplitBar(const std::string& text) {
    std::vector<std::string> parts;
    if (text.empty()) {
        return parts;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) {
            return parts;
        }
        start = bar + 1;
    }
}

std::string JoinBar(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            text += '|';
        }
        text += parts[i];
    }
    return text;
}

float PartWidth(std::optional<int32_t> stored, int32_t defaultPercent, float total) {
    const int32_t width = stored.value_or(-defaultPercent);
    const float part = width < 0 ? total * static_cast<float>(-width) / 100.0f : static_cast<float>(width);
    return std::clamp(part, 0.0f, total);
}

} // namespace

ctlParameter::ctlParameter() : UserControl("ctlParameter") {}

// ---- settings -------------------------------------------------------------------------------------------

void ctlParameter::ControlType(int32_t value) {
    if (value < pctNone || value > pctDeviceCommand) {
        InvalidValue("ControlType");
    }
    m_ControlType = value;
    Refresh();
}

void ctlParameter::LabelWidth(std::optional<int32_t> width) {
    m_LabelWidth = width;
    Refresh();
}

void ctlParameter::UnitWidth(std::optional<int32_t> width) {
    m_UnitWidth = width;
    Refresh();
}

void ctlParameter::LabelStyle(int32_t style) {
    m_LabelStyle = style;
    Refresh();
}

void ctlParameter::ShowStatusIcon(bool show) {
    m_ShowStatusIcon = show;
    Refresh();
}

void ctlParameter::Locked(bool locked) {
    m_Locked = locked;
    Refresh();
}

void ctlParameter::DisplayedValue(const Variant& value) {
    m_Displayed = value;
    m_Value = value;
    m_Typing = false;
    Refresh();
}

void ctlParameter::ValueListText(std::string text) {
    m_ValueListText = std::move(text);
    Refresh();
}

void ctlParameter::NumberFormat(std::string format) {
    m_NumberFormat = std::move(format);
    Refresh();
}

void ctlParameter::LabelText(std::string text) {
    m_LabelText = std::move(text);
    Refresh();
}

void ctlParameter::UnitText(std::string text) {
    m_UnitText = std::move(text);
    Refresh();
}

void ctlParameter::StatusIcon(ui::PicturePtr picture) {
    m_StatusIcon = std::move(picture);
    Refresh();
}

void ctlParameter::ValueMaxLength(int32_t length) {
    if (length < 0) {
        InvalidValue("ValueMaxLength");
    }
    m_ValueMaxLength = length;
}

void ctlParameter::ForeColor(ui::OleColor color) {
    m_ForeColor = color;
    Refresh();
}

void ctlParameter::ValueForeColor(ui::OleColor color) {
    m_ValueForeColor = color;
    Refresh();
}

void ctlParameter::AddMenuItem(std::string caption) {
    m_MenuItems.push_back(std::move(caption));
}

const std::string& ctlParameter::MenuItemText(int32_t item) const {
    if (item < 1 || item > MenuItemCount()) {
        throw com::ComError(ui::errInvalidPropertyArrayIndex, "Invalid property array index",
                            "ctlParameter.MenuItemText");
    }
    return m_MenuItems[static_cast<std::size_t>(item - 1)];
}

void ctlParameter::MenuItemText(int32_t item, std::string caption) {
    if (item < 1 || item > MenuItemCount()) {
        throw com::ComError(ui::errInvalidPropertyArrayIndex, "Invalid property array index",
                            "ctlParameter.MenuItemText");
    }
    m_MenuItems[static_cast<std::size_t>(item - 1)] = std::move(caption);
}

bool ctlParameter::ShownState() const {
    const ui::Extender* extender = Extender();
    const bool visible = extender != nullptr ? extender->Visible() : !m_HiddenForValidity;
    return visible || m_HiddenForValidity;
}

void ctlParameter::ApplyVisibility(bool shown, bool valid) {
    m_HiddenForValidity = shown && !valid;
    if (ui::Extender* extender = Extender()) {
        extender->Visible(shown && valid);
    }
}

void ctlParameter::InputEnabled(bool enabled) {
    m_InputEnabled = enabled;
    Refresh();
}

bool ctlParameter::AcceptsInput() const {
    if (m_Locked || !m_InputEnabled) {
        return false;
    }
    const ui::Extender* extender = Extender();
    return extender == nullptr || (extender->Enabled() && extender->IsShownInView());
}

// ---- what is shown --------------------------------------------------------------------------------------

std::vector<std::pair<int32_t, std::string>> ctlParameter::ParseValueList(const std::string& list) {
    std::vector<std::pair<int32_t, std::string>> entries;
    for (const std::string& part : SplitBar(list)) {
        const std::size_t colon = part.find(':');
        if (colon == std::string::npos || colon == 0) {
            continue;
        }
        int32_t number = 0;
        const char* first = part.data();
        const char* last = part.data() + colon;
        const auto [end, error] = std::from_chars(first, last, number);
        if (error != std::errc() || end != last) {
            continue;
        }
        entries.emplace_back(number, part.substr(colon + 1));
    }
    return entries;
}

std::string ctlParameter::FormatValue(const Variant& value) const {
    if (value.IsEmpty() || value.IsNull()) {
        return {};
    }
    if (value.Type() == VarType::ByteArray) {
        std::string text;
        for (const uint8_t byte : value.AsBytes()) {
            char pair[4];
            std::snprintf(pair, sizeof pair, "%02X", byte);
            text += text.empty() ? pair : std::string(" ") + pair;
        }
        return text;
    }
    if (value.IsArray() || value.IsObject()) {
        return {};
    }
    if (!m_NumberFormat.empty() && value.IsNumber()) {
        return com::Format(value, m_NumberFormat);
    }
    return com::CStr(value);
}

std::string ctlParameter::DisplayText() const {
    if (m_Typing) {
        return com::CStr(m_Value);
    }
    switch (m_ControlType) {
    case pctBooleanValue:
        return com::IsNumeric(m_Value) && !m_Value.IsEmpty() ? (com::CDbl(m_Value) != 0 ? "1" : "0") : "";
    case pctValueList:
    case pctDeviceCommand:
        if (com::IsNumeric(m_Value) && !m_Value.IsEmpty()) {
            const double number = com::CDbl(m_Value);
            for (const auto& [key, text] : ParseValueList(m_ValueListText)) {
                if (key == number) {
                    return text;
                }
            }
        }
        return FormatValue(m_Value);
    case pctBitList: {
        if (m_Value.Type() != VarType::String) {
            return FormatValue(m_Value);
        }
        const auto entries = ParseValueList(m_ValueListText);
        const std::vector<std::string> bits = SplitBar(m_Value.AsString());
        std::string shown;
        for (std::size_t i = 0; i < bits.size(); ++i) {
            if (!com::IsNumeric(Variant(bits[i])) || bits[i].empty() || com::Val(bits[i]) == 0) {
                continue;
            }
            std::string text = std::to_string(i);
            for (const auto& [key, entryText] : entries) {
                if (key == static_cast<int32_t>(i)) {
                    text = entryText;
                    break;
                }
            }
            shown += shown.empty() ? text : ", " + text;
        }
        return shown;
    }
    default:
        return FormatValue(m_Value);
    }
}

float ctlParameter::LabelPartWidth() const {
    return PartWidth(m_LabelWidth, DefaultLabelPercent, ScaleWidth());
}

float ctlParameter::UnitPartWidth() const {
    if (!m_UnitWidth && !m_UnitDesigned) {
        return 0;
    }
    return PartWidth(m_UnitWidth, DefaultUnitPercent, ScaleWidth());
}

void ctlParameter::UserControl_Paint(ui::DisplayList& canvas) {
    const float width = ScaleWidth();
    const float height = ScaleHeight();
    const float iconWidth = m_ShowStatusIcon ? std::min(IconSize, width) : 0;
    const float labelWidth = std::min(LabelPartWidth(), width - iconWidth);
    const float unitWidth = std::min(UnitPartWidth(), width - iconWidth - labelWidth);
    const float valueLeft = labelWidth;
    const float valueRight = width - iconWidth - unitWidth;

    ui::Font labelFont = GetFont();
    labelFont.bold = labelFont.bold || m_LabelStyle == 2;
    canvas.Text(0, TextTop, m_LabelText, m_ForeColor, labelFont);
    if (valueRight > valueLeft) {
        const bool editable = AcceptsInput();
        const ui::OleColor back =
            m_ControlType == pctDeviceCommand || !editable ? ui::vbButtonFace : ui::vbWindowBackground;
        canvas.FillBox(valueLeft, 0, valueRight, height, back);
        std::string text = DisplayText();
        if (m_ControlType == pctBooleanValue) {
            text = text == "1" ? "[x]" : "[ ]";
        } else if (m_ControlType == pctDeviceCommand && text.empty()) {
            text = m_LabelText;
        }
        canvas.Text(valueLeft + TextIndent, TextTop, text, editable ? m_ValueForeColor : ui::vbGrayText,
                    GetFont());
    }
    if (unitWidth > 0) {
        canvas.Text(valueRight + TextIndent, TextTop, m_UnitText, m_ForeColor, GetFont());
    }
    if (iconWidth > 0 && m_StatusIcon) {
        canvas.DrawPicture(m_StatusIcon, width - iconWidth, std::max(0.0f, (height - IconSize) / 2),
                           iconWidth, std::min(IconSize, height));
    }
}

// ---- design bag -------------------------------------------------------------------------------------------

void ctlParameter::UserControl_InitProperties() {
    m_ParameterTag.clear();
    m_LabelText.clear();
    m_LabelWidth.reset();
    m_UnitWidth.reset();
    m_UnitText.clear();
    m_UnitDesigned = false;
    m_ControlType = pctSingleValue;
    m_LabelStyle = 0;
    m_NumberFormat.clear();
    m_ValueUpperCase = false;
    m_ValueForeColor = ui::vbWindowText;
    m_ShowStatusIcon = true;
    m_Locked = false;
}

void ctlParameter::UserControl_ReadProperties(const PropertyBag& bag) {
    UserControl_InitProperties();
    m_ParameterTag = com::CStr(bag.ReadProperty("parametertag", ""));
    m_LabelText = com::CStr(bag.ReadProperty("labeltext", ""));
    if (bag.Contains("labelwidth")) {
        m_LabelWidth = com::CLng(bag.ReadProperty("labelwidth"));
    }
    if (bag.Contains("unitwidth")) {
        m_UnitWidth = com::CLng(bag.ReadProperty("unitwidth"));
    }
    if (bag.Contains("unittext")) {
        m_UnitText = com::CStr(bag.ReadProperty("unittext"));
        m_UnitDesigned = true;
    }
    ControlType(com::CLng(bag.ReadProperty("controltype", Variant(int32_t{pctSingleValue}))));
    m_LabelStyle = com::CLng(bag.ReadProperty("labelstyle", Variant(int32_t{0})));
    m_NumberFormat = com::CStr(bag.ReadProperty("valueformat", ""));
    m_ValueUpperCase = com::CBool(bag.ReadProperty("valueuppercase", false));
    m_ValueForeColor = static_cast<ui::OleColor>(
        com::CLng(bag.ReadProperty("valueforecolor", Variant(static_cast<int32_t>(ui::vbWindowText)))));
    m_ShowStatusIcon = com::CBool(bag.ReadProperty("statusicon", true));
    m_Locked = com::CBool(bag.ReadProperty("locked", false));
}

void ctlParameter::UserControl_WriteProperties(PropertyBag& bag) {
    bag.WriteProperty("parametertag", m_ParameterTag, "");
    bag.WriteProperty("labeltext", m_LabelText, "");
    if (m_LabelWidth) {
        bag.WriteProperty("labelwidth", Variant(*m_LabelWidth));
    }
    if (m_UnitWidth) {
        bag.WriteProperty("unitwidth", Variant(*m_UnitWidth));
    }
    if (m_UnitDesigned) {
        bag.WriteProperty("unittext", m_UnitText);
    }
    bag.WriteProperty("controltype", Variant(m_ControlType), Variant(int32_t{pctSingleValue}));
    bag.WriteProperty("labelstyle", Variant(m_LabelStyle), Variant(int32_t{0}));
    bag.WriteProperty("valueformat", m_NumberFormat, "");
    bag.WriteProperty("valueuppercase", m_ValueUpperCase, false);
    bag.WriteProperty("valueforecolor", Variant(static_cast<int32_t>(m_ValueForeColor)),
                      Variant(static_cast<int32_t>(ui::vbWindowText)));
    bag.WriteProperty("statusicon", m_ShowStatusIcon, true);
    bag.WriteProperty("locked", m_Locked, false);
}

// ---- user input -------------------------------------------------------------------------------------------

void ctlParameter::RaiseObjectEvent(const std::string& name, std::vector<Variant>& args) {
    ObjectEvent.Raise(
        [this, name] {
            const ui::Extender* extender = Extender();
            return (extender != nullptr ? extender->TracePlace() : ClassName()) + "_" + name;
        },
        name, args);
}

void ctlParameter::RaiseObjectEvent(const std::string& name) {
    std::vector<Variant> none;
    RaiseObjectEvent(name, none);
}

void ctlParameter::UserType(const std::string& text) {
    if (!AcceptsInput() || (m_ControlType != pctSingleValue && m_ControlType != pctNone)) {
        return;
    }
    std::string typed = m_ValueUpperCase ? os::UCase(text) : text;
    if (m_ValueMaxLength > 0 && os::Len(typed) > m_ValueMaxLength) {
        typed = os::Left(typed, m_ValueMaxLength);
    }
    if (!m_Typing) {
        m_Typing = true;
        RaiseObjectEvent("StartEdit");
    }
    m_Value = Variant(typed);
    Refresh();
    RaiseObjectEvent("Change");
}

void ctlParameter::UserEndEdit(bool accept) {
    if (!m_Typing) {
        return;
    }
    m_Typing = false;
    std::vector<Variant> args{Variant::Boolean(accept)};
    RaiseObjectEvent("EndEdit", args);
    if (!accept) {
        m_Value = m_Displayed;
    }
    Refresh();
}

void ctlParameter::UserSelectEntry(int32_t number) {
    if (!AcceptsInput()) {
        return;
    }
    m_Value = Variant(number);
    Refresh();
    RaiseObjectEvent("Click");
}

void ctlParameter::UserSetChecked(bool checked) {
    if (!AcceptsInput()) {
        return;
    }
    m_Value = Variant::Boolean(checked);
    Refresh();
    RaiseObjectEvent("Click");
}

void ctlParameter::UserSetBit(int32_t bit, bool set) {
    if (bit < 0) {
        InvalidValue("Bit");
    }
    if (!AcceptsInput()) {
        return;
    }
    std::vector<std::string> entries =
        SplitBar(m_Value.Type() == VarType::String ? m_Value.AsString() : std::string());
    if (static_cast<std::size_t>(bit) >= entries.size()) {
        entries.resize(static_cast<std::size_t>(bit) + 1);
    }
    entries[static_cast<std::size_t>(bit)] = set ? "1" : "0";
    m_Value = Variant(JoinBar(entries));
    Refresh();
    RaiseObjectEvent("Click");
}

void ctlParameter::UserPressCommand() {
    if (!AcceptsInput()) {
        return;
    }
    RaiseObjectEvent("Click");
}

int16_t ctlParameter::UserKeyDown(int16_t keyCode, int16_t shift) {
    std::vector<Variant> args{Variant::Integer(keyCode), Variant::Integer(shift)};
    RaiseObjectEvent("KeyDown", args);
    int16_t result = keyCode;
    try {
        result = com::CInt(args[0]);
    } catch (const com::ComError&) {
        result = 0; // a handler that wrote nonsense into the key swallowed it
    }
    if (result == KeyReturn) {
        UserEndEdit(true);
    } else if (result == KeyEscape) {
        UserEndEdit(false);
    }
    return result;
}

void ctlParameter::UserMenuClick(int32_t item) {
    if (item < 1 || item > MenuItemCount()) {
        return;
    }
    std::vector<Variant> args{Variant(item)};
    RaiseObjectEvent("MenuClick", args);
}

void ctlParameter::UserControl_ExitFocus() {
    UserEndEdit(true);
}

} // namespace platform::controls
