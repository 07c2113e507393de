// The toolkit's intrinsic controls: Label, CommandButton, CheckBox, OptionButton, TextBox, ComboBox,
// ListBox, FileListBox, Frame, PictureBox, VScrollBar, Timer and Menu.
#pragma once

#include "platform/loop/EventLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/Picture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class Label : public Control {
public:
    Label();
    // 0 left, 1 right, 2 centre.
    int16_t Alignment() const { return m_Alignment; }
    void Alignment(int16_t alignment);
    bool WordWrap() const { return m_WordWrap; }
    void WordWrap(bool wrap) { m_WordWrap = wrap; }
    bool BackStyleTransparent() const { return m_Transparent; }
    void BackStyleTransparent(bool transparent) { m_Transparent = transparent; }

protected:
    void OnCaptionChanged() override { ApplyAutoSize(); }
    std::optional<std::pair<float, float>> ContentSize() const override;

private:
    int16_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_Transparent = false;
};

class CommandButton : public Control {
public:
    CommandButton();
    bool CanFocus() const override { return true; }
    // Setting Value to True clicks the button from code (Click runs synchronously).
    void Value(bool value);
    bool Default() const { return m_Default; }
    void Default(bool isDefault) { m_Default = isDefault; }
    bool Cancel() const { return m_Cancel; }
    void Cancel(bool isCancel) { m_Cancel = isCancel; }

private:
    bool m_Default = false;
    bool m_Cancel = false;
};

enum CheckBoxValue : int16_t { vbUnchecked = 0, vbChecked = 1, vbGrayed = 2 };

// Setting Value from code raises Click synchronously inside the setter, and only when the value
// changes; a Click handler may set the value again, and that nested Click runs at once. A user click
// toggles (grayed goes to unchecked) and raises Click the same way.
class CheckBox : public Control {
public:
    CheckBox();
    bool CanFocus() const override { return true; }
    int16_t Value() const { return m_Value; }
    // 0, 1 or 2; anything else raises 380.
    void Value(int16_t value);

protected:
    void OnUserClick() override;

private:
    int16_t m_Value = vbUnchecked;
};

// Selecting one option clears the other options of the same container. Setting Value to True raises
// Click when it was False; clearing raises nothing.
class OptionButton : public Control {
public:
    OptionButton();
    bool CanFocus() const override { return true; }
    bool Value() const { return m_Value; }
    void Value(bool value);

protected:
    void OnUserClick() override { Value(true); }

private:
    bool m_Value = false;
};

// Change is raised whenever the text changes, from code or from typing.
class TextBox : public Control {
public:
    TextBox();
    bool CanFocus() const override { return true; }
    const std::string& Text() const { return m_Text; }
    void Text(std::string text);
    // Puts the text at the end (the toolkit's SelStart = Len, SelText = text).
    void AppendText(std::string_view text);
    bool MultiLine() const { return m_MultiLine; }
    void MultiLine(bool multiLine) { m_MultiLine = multiLine; }
    bool Locked() const { return m_Locked; }
    void Locked(bool locked) { m_Locked = locked; }
    // 0 none, 1 horizontal, 2 vertical, 3 both.
    int16_t ScrollBars() const { return m_ScrollBars; }
    void ScrollBars(int16_t scrollBars);
    // Limits what the user types (0: no limit); text set from code is not cut.
    int32_t MaxLength() const { return m_MaxLength; }
    void MaxLength(int32_t length);
    int32_t SelStart() const { return m_SelStart; }
    // The user types: inserted at the caret unless locked, cut at MaxLength; raises Change.
    void UserType(std::string_view text);

    Event<> Change;

private:
    std::string m_Text;
    bool m_MultiLine = false;
    bool m_Locked = false;
    int16_t m_ScrollBars = 0;
    int32_t m_MaxLength = 0;
    int32_t m_SelStart = 0;
};

// The list part shared by list box and combo box. Setting ListIndex raises Click when it changes;
// an index outside -1..ListCount-1 raises 381.
class ListControl : public Control {
public:
    using Control::Control;
    bool CanFocus() const override { return true; }
    // Appends, or inserts at a 0-based index (0..ListCount; 5 outside). Keeps the selected item.
    void AddItem(std::string item, std::optional<int32_t> index = std::nullopt);
    void RemoveItem(int32_t index);
    void Clear();
    int32_t ListCount() const { return static_cast<int32_t>(m_Items.size()); }
    const std::string& List(int32_t index) const;
    void List(int32_t index, std::string item);
    int32_t ItemData(int32_t index) const;
    void ItemData(int32_t index, int32_t data);
    int32_t ListIndex() const { return m_ListIndex; }
    void ListIndex(int32_t index);
    // The selected item's text ("" when none), or for a combo box the edit text.
    virtual std::string Text() const;
    // The user picks an item.
    void UserSelect(int32_t index) {
        if (AcceptsInput()) {
            ListIndex(index);
        }
    }

protected:
    virtual void OnListIndexChanged() {}
    void CheckIndex(int32_t index) const;
    std::vector<std::string> m_Items;
    std::vector<int32_t> m_ItemData;
    int32_t m_ListIndex = -1;
};

class ListBox : public ListControl {
public:
    ListBox();
    bool Sorted() const { return m_Sorted; }
    void Sorted(bool sorted) { m_Sorted = sorted; }

private:
    bool m_Sorted = false;
};

// Style 0 (drop-down combo, editable text) or 2 (drop-down list, text is the selected item).
class ComboBox : public ListControl {
public:
    ComboBox();
    int16_t Style() const { return m_Style; }
    void Style(int16_t style);
    std::string Text() const override;
    // Style 0 only (380 otherwise, unless the text is an item, which selects it); raises Change.
    void Text(std::string text);
    Event<> Change;

protected:
    void OnListIndexChanged() override;

private:
    int16_t m_Style = 0;
    std::string m_Text;
};

// Lists the names of the files in Path that match Pattern ("*.xml;*.txt"), sorted without regard to
// case. Setting Path to a folder that does not exist raises 76 "Path not found".
class FileListBox : public ListControl {
public:
    FileListBox();
    const std::string& Path() const { return m_Path; }
    void Path(std::string path);
    const std::string& Pattern() const { return m_Pattern; }
    void Pattern(std::string pattern);
    // Reads the folder again.
    void Refresh();
    std::string FileName() const { return Text(); }

private:
    std::string m_Path;
    std::string m_Pattern = "*.*";
};

// Matches a file name against one "*"/"?" wildcard pattern, ignoring ASCII case.
bool WildcardMatch(std::string_view pattern, std::string_view name);

class Frame : public Control {
public:
    Frame();
    bool IsContainer() const override { return true; }
};

// A container that shows a picture and can be painted on (owner drawing into its display list).
class PictureBox : public Control {
public:
    PictureBox();
    bool IsContainer() const override { return true; }
    bool CanFocus() const override { return true; }
    const PicturePtr& Picture() const { return m_Picture; }
    // With AutoSize the box takes the picture's size.
    void Picture(PicturePtr picture);
    int16_t BorderStyle() const { return m_BorderStyle; }
    void BorderStyle(int16_t style);
    float ScaleWidth() const { return Width(); }
    float ScaleHeight() const { return Height(); }
    // Clears the canvas, sets its clip to the size and raises Paint, in which handlers draw.
    void Refresh();
    DisplayList& Canvas() { return m_Canvas; }
    const DisplayList& Canvas() const { return m_Canvas; }
    Event<> Paint;

protected:
    std::optional<std::pair<float, float>> ContentSize() const override;

private:
    PicturePtr m_Picture;
    int16_t m_BorderStyle = 1;
    DisplayList m_Canvas;
};

// A vertical scroll bar. Value lies between Min and Max (either may be the larger); setting it outside
// raises 380. Setting Min or Max so that Value falls outside moves Value to the nearest bound, which
// raises Change. Change follows every change of Value; Scroll is raised while the user drags.
class VScrollBar : public Control {
public:
    VScrollBar();
    bool CanFocus() const override { return true; }
    int16_t Min() const { return m_Min; }
    void Min(int16_t value);
    int16_t Max() const { return m_Max; }
    void Max(int16_t value);
    int16_t Value() const { return m_Value; }
    void Value(int16_t value);
    int16_t SmallChange() const { return m_SmallChange; }
    void SmallChange(int16_t value);
    int16_t LargeChange() const { return m_LargeChange; }
    void LargeChange(int16_t value);

    // The user drags the thumb (Scroll, value follows) or releases it / clicks an arrow (Change).
    void UserScroll(int16_t value, bool dragging);
    // One SmallChange (lines) or LargeChange (pages) up (negative) or down.
    void UserStep(int16_t steps, bool page);

    Event<> Change;
    Event<> Scroll;

private:
    int16_t Clamp(int32_t value) const;
    void SetValue(int16_t value, bool raiseChange);

    int16_t m_Min = 0;
    int16_t m_Max = 32767;
    int16_t m_Value = 0;
    int16_t m_SmallChange = 1;
    int16_t m_LargeChange = 1;
    bool m_Dragging = false;
};

// A timer on the current event loop. Enabling it (also when it already was) or setting the interval
// restarts the countdown; interval 0 never ticks; 0..65535 ms (380 outside). Ticks come from the loop,
// never inside a setter; a failing Timer handler leaves a trace line.
class Timer : public Control {
public:
    Timer();
    ~Timer() override;
    bool IsVisual() const override { return false; }
    int32_t Interval() const { return m_Interval; }
    void Interval(int32_t ms);
    // Stops for good (the view terminates); later settings are kept but never start it.
    void Stop();
    Event<> Tick; // the toolkit's Timer event

protected:
    void OnEnabledSet() override { Sync(); }

private:
    void Sync();
    std::shared_ptr<loop::Timer> m_LoopTimer;
    int32_t m_Interval = 0;
    bool m_Stopped = false;
};

// A menu with its entries. Entries are addressed 1-based; Click passes the entry number.
class Menu : public Control {
public:
    struct Item {
        std::string caption;
        std::string key;
        bool checked = false;
        bool enabled = true;
        bool visible = true;
    };
    Menu();
    bool IsVisual() const override { return false; }
    bool Checked() const { return m_Checked; }
    void Checked(bool checked) { m_Checked = checked; }
    // Answers the new entry's number.
    int32_t AddItem(Item item);
    void RemoveItems() { m_Items.clear(); }
    int32_t ItemCount() const { return static_cast<int32_t>(m_Items.size()); }
    // Raises 9 outside 1..ItemCount.
    Item& GetItem(int32_t number);
    const Item& GetItem(int32_t number) const;
    // The user chooses an entry: ItemClick with its number (ignored for a disabled or hidden entry).
    void UserChoose(int32_t number);
    Event<int32_t> ItemClick;

private:
    bool m_Checked = false;
    std::vector<Item> m_Items;
};

} // namespace platform::ui
