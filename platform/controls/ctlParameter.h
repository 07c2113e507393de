// ctlParameter: the parameter control (label, value editor by control type, unit, status picture, menu).
#pragma once

#include "platform/com/Variant.h"
#include "platform/ui/Event.h"
#include "platform/ui/Picture.h"
#include "platform/ui/UserControl.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::controls {

// Control types: what the value editor is.
enum ParameterControlType : int32_t {
    pctNone = 0,
    pctSingleValue = 1,   // a text box
    pctBooleanValue = 2,  // a check box
    pctValueList = 3,     // a drop-down list of the value list's entries
    pctBitList = 4,       // one check entry per bit, the value being the entries joined by "|"
    pctDeviceCommand = 5, // a button
};

// The key code and shift state the toolkit passes for F1 and Shift.
constexpr int16_t KeyCodeF1 = 112;

// One parameter of a view. The parameter link binds it to a data element: it writes what the control
// shows and handles the events the control raises through ObjectEvent, by name:
//   "Change"    the user changed the text of a value being typed (no arguments);
//   "Click"     the user chose a list entry, toggled the check box or a bit, or pressed the command button;
//   "StartEdit" the user begins typing;
//   "EndEdit"   typing ends; argument 0 is True when the input is to be taken (Enter, focus leaves), False
//               when it was cancelled (Escape, which also restores the shown value);
//   "MenuClick" a context-menu entry was chosen; argument 0 is its 1-based number;
//   "KeyDown"   a key went down; argument 0 the key code (a handler may set it to 0 to swallow the key),
//               argument 1 the shift state.
// Editing input is taken only while the control accepts it: visible, enabled, not Locked and enabled
// by its site. Keys and the menu still work on a control that takes no input, so help can be asked for.
class ctlParameter : public platform::ui::UserControl {
public:
    using Variant = platform::com::Variant;

    ctlParameter();

    // ---- design-time settings -------------------------------------------------------------------------
    // The element path, with "%d", "%ch" and "%blk" where the link fills in the block.
    const std::string& parameterTag() const { return m_ParameterTag; }
    void parameterTag(std::string tag) { m_ParameterTag = std::move(tag); }
    // 0 to 5 (ParameterControlType); anything else raises 380.
    int32_t ControlType() const { return m_ControlType; }
    void ControlType(int32_t value);
    // Negative: that percentage of the control's width; positive: twips. Not stored: 40 %.
    std::optional<int32_t> LabelWidth() const { return m_LabelWidth; }
    void LabelWidth(std::optional<int32_t> width);
    // The same for the unit; 0 shows no unit. Not stored: 15 % when a unit text was designed, else none.
    std::optional<int32_t> UnitWidth() const { return m_UnitWidth; }
    void UnitWidth(std::optional<int32_t> width);
    int32_t LabelStyle() const { return m_LabelStyle; }
    void LabelStyle(int32_t style);
    // Whether the status picture has its place at the right end (default True).
    bool ShowStatusIcon() const { return m_ShowStatusIcon; }
    void ShowStatusIcon(bool show);

    // ---- what the link writes and reads -------------------------------------------------------------
    bool Locked() const { return m_Locked; }
    void Locked(bool locked);
    // The user's input: the typed text, the chosen list entry's number, the check state as Boolean, the
    // bit-list text; while nothing was typed, the value shown.
    const Variant& Value() const { return m_Value; }
    // The value to show (for a bit list the "|"-joined entries); ends any typing.
    void DisplayedValue(const Variant& value);
    const Variant& DisplayedValue() const { return m_Displayed; }
    // The text the value editor shows now.
    std::string DisplayText() const;
    // Entries "number:text" joined by "|", the texts of a list and of the bits.
    const std::string& ValueListText() const { return m_ValueListText; }
    void ValueListText(std::string text);
    // A format for numbers ("0.0"; quotes around it are allowed); empty shows the plain text form.
    const std::string& NumberFormat() const { return m_NumberFormat; }
    void NumberFormat(std::string format);
    const std::string& LabelText() const { return m_LabelText; }
    void LabelText(std::string text);
    const std::string& UnitText() const { return m_UnitText; }
    void UnitText(std::string text);
    const std::string& ToolTip() const { return m_ToolTip; }
    void ToolTip(std::string text) { m_ToolTip = std::move(text); }
    // The status picture (the very object of an image list) and its tool tip.
    const platform::ui::PicturePtr& StatusIcon() const { return m_StatusIcon; }
    void StatusIcon(platform::ui::PicturePtr picture);
    const std::string& IconToolTip() const { return m_IconToolTip; }
    void IconToolTip(std::string text) { m_IconToolTip = std::move(text); }
    // The text of the status shown: the status picture's tool tip.
    const std::string& StatusText() const { return m_IconToolTip; }
    // Typed text longer than this many characters is cut (0: no limit); negative raises 380.
    int32_t ValueMaxLength() const { return m_ValueMaxLength; }
    void ValueMaxLength(int32_t length);
    bool ValueUpperCase() const { return m_ValueUpperCase; }
    void ValueUpperCase(bool upper) { m_ValueUpperCase = upper; }
    platform::ui::OleColor ForeColor() const { return m_ForeColor; }
    void ForeColor(platform::ui::OleColor color);
    platform::ui::OleColor ValueForeColor() const { return m_ValueForeColor; }
    void ValueForeColor(platform::ui::OleColor color);

    // The context menu, entries 1-based.
    void AddMenuItem(std::string caption);
    void RemoveMenuItems() { m_MenuItems.clear(); }
    int32_t MenuItemCount() const { return static_cast<int32_t>(m_MenuItems.size()); }
    // Raises 381 for a number outside 1..MenuItemCount.
    const std::string& MenuItemText(int32_t item) const;
    void MenuItemText(int32_t item, std::string caption);

    // The visibility the view gave the control: its extender's Visible, except while the link keeps it
    // hidden for an element that is not valid (then the view's wish is still "shown").
    bool ShownState() const;
    // Shows the control when the view wants it shown and the element is valid; hides it otherwise.
    void ApplyVisibility(bool shown, bool valid);

    // The site's part of the input state, kept apart from Locked so that neither undoes the other.
    bool InputEnabled() const { return m_InputEnabled; }
    void InputEnabled(bool enabled);
    // Visible, enabled, not Locked and enabled by the site.
    bool AcceptsInput() const;

    // ---- input from the user (renderer or test driver) ----------------------------------------------
    // Typing: the first change raises "StartEdit", each change "Change". Ignored without input.
    void UserType(const std::string& text);
    // Ends typing: "EndEdit" with accept; a cancel restores the shown value. Nothing when not typing.
    void UserEndEdit(bool accept);
    // A list entry (by its number), the check box, one bit, the command button: each raises "Click".
    void UserSelectEntry(int32_t number);
    void UserSetChecked(bool checked);
    void UserSetBit(int32_t bit, bool set);
    void UserPressCommand();
    // "KeyDown"; Shift+F1 is the help key the link handles. Answers the key code after the handlers.
    int16_t UserKeyDown(int16_t keyCode, int16_t shift);
    // "MenuClick" with the entry's number; numbers outside the menu are ignored.
    void UserMenuClick(int32_t item);
    bool IsEditing() const { return m_Typing; }

    // The generic event of the closed control: name and arguments (mutable, for the key code).
    platform::ui::Event<const std::string&, std::vector<Variant>&> ObjectEvent;

    // The entries of a value-list text, in order ("3:Auto" gives {3, "Auto"}); entries without a
    // whole number before ":" are skipped.
    static std::vector<std::pair<int32_t, std::string>> ParseValueList(const std::string& list);

protected:
    void UserControl_InitProperties() override;
    void UserControl_ReadProperties(const platform::com::PropertyBag& bag) override;
    void UserControl_WriteProperties(platform::com::PropertyBag& bag) override;
    void UserControl_Paint(platform::ui::DisplayList& canvas) override;
    void UserControl_ExitFocus() override;

private:
    void RaiseObjectEvent(const std::string& name, std::vector<Variant>& args);
    void RaiseObjectEvent(const std::string& name);
    void Changed();
    float LabelPartWidth() const;
    float UnitPartWidth() const;
    std::string FormatValue(const Variant& value) const;

    std::string m_ParameterTag;
    int32_t m_ControlType = pctSingleValue;
    std::optional<int32_t> m_LabelWidth;
    std::optional<int32_t> m_UnitWidth;
    bool m_UnitDesigned = false;
    int32_t m_LabelStyle = 0;
    bool m_ShowStatusIcon = true;
    bool m_Locked = false;
    bool m_InputEnabled = true;
    bool m_Typing = false;
    bool m_HiddenForValidity = false;
    Variant m_Value;
    Variant m_Displayed;
    std::string m_ValueListText;
    std::string m_NumberFormat;
    std::string m_LabelText;
    std::string m_UnitText;
    std::string m_ToolTip;
    platform::ui::PicturePtr m_StatusIcon;
    std::string m_IconToolTip;
    int32_t m_ValueMaxLength = 0;
    bool m_ValueUpperCase = false;
    platform::ui::OleColor m_ForeColor = platform::ui::vbButtonText;
    platform::ui::OleColor m_ValueForeColor = platform::ui::vbWindowText;
    std::vector<std::string> m_MenuItems;
};

} // namespace platform::controls
