#include "platform/ui/StdControls.h"

#include "platform/com/Collection.h"
#include "platform/loop/EventLoop.h"
#include "platform/os/VbString.h"
#include "platform/ui/UserControl.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace platform::ui {

namespace {

[[noreturn]] void InvalidValue(const Control& control) {
    throw com::ComError(errInvalidPropertyValue, "Invalid property value", control.Name());
}

} // namespace

// ---- Label ------------------------------------------------------------------------------------------

Label::Label() : Control("Label") {
    TabStop(false);
}

void Label::Alignment(int16_t alignment) {
    if (alignment < 0 || alignment > 2) {
        InvalidValue(*this);
    }
    m_Alignment = alignment;
}

std::optional<std::pair<float, float>> Label::ContentSize() const {
    return std::make_pair(ui::TextWidth(Caption(), GetFont()), ui::TextHeight(GetFont()));
}

// ---- CommandButton ------------------------------------------------------------------------------------

CommandButton::CommandButton() : Control("CommandButton") {}

void CommandButton::Value(bool value) {
    if (value) {
        Raise(Click, "Click");
    }
}

// ---- CheckBox -------------------------------------------------------------------------------------------

CheckBox::CheckBox() : Control("CheckBox") {
    BackColor(vbButtonFace);
}

void CheckBox::Value(int16_t value) {
    if (value < vbUnchecked || value > vbGrayed) {
        InvalidValue(*this);
    }
    if (value == m_Value) {
        return;
    }
    m_Value = value;
    Raise(Click, "Click");
}

void CheckBox::OnUserClick() {
    Value(m_Value == vbUnchecked ? int16_t{vbChecked} : int16_t{vbUnchecked});
}

// ---- OptionButton ------------------------------------------------------------------------------------

OptionButton::OptionButton() : Control("OptionButton") {}

void OptionButton::Value(bool value) {
    if (value == m_Value) {
        return;
    }
    m_Value = value;
    if (!value) {
        return;
    }
    if (Parent() != nullptr) {
        for (const ControlPtr& other : Parent()->Controls()) {
            auto* option = dynamic_cast<OptionButton*>(other.get());
            if (option != nullptr && option != this && option->Container() == Container()) {
                option->m_Value = false;
            }
        }
    }
    Raise(Click, "Click");
}

// ---- TextBox -------------------------------------------------------------------------------------------

TextBox::TextBox() : Control("TextBox") {
    BackColor(vbWindowBackground);
    ForeColor(vbWindowText);
}

void TextBox::Text(std::string text) {
    if (text == m_Text) {
        return;
    }
    m_Text = std::move(text);
    m_SelStart = std::min(m_SelStart, os::Len(m_Text));
    Raise(Change, "Change");
}

void TextBox::AppendText(std::string_view text) {
    if (text.empty()) {
        return;
    }
    std::string joined = m_Text;
    joined.append(text);
    m_SelStart = os::Len(joined);
    m_Text = std::move(joined);
    Raise(Change, "Change");
}

void TextBox::ScrollBars(int16_t scrollBars) {
    if (scrollBars < 0 || scrollBars > 3) {
        InvalidValue(*this);
    }
    m_ScrollBars = scrollBars;
}

void TextBox::MaxLength(int32_t length) {
    if (length < 0) {
        InvalidValue(*this);
    }
    m_MaxLength = length;
}

void TextBox::UserType(std::string_view text) {
    if (!AcceptsInput() || m_Locked) {
        return;
    }
    std::string insert(text);
    if (m_MaxLength > 0) {
        const int32_t room = std::max(0, m_MaxLength - os::Len(m_Text));
        insert = os::Left(insert, room);
    }
    if (insert.empty()) {
        return;
    }
    std::string joined = os::Left(m_Text, m_SelStart) + insert + os::Mid(m_Text, m_SelStart + 1);
    m_SelStart += os::Len(insert);
    m_Text = std::move(joined);
    Raise(Change, "Change");
}

// ---- lists -----------------------------------------------------------------------------------------------

void ListControl::CheckIndex(int32_t index) const {
    if (index < 0 || index >= ListCount()) {
        throw com::ComError(errInvalidPropertyArrayIndex, "Invalid property array index", Name());
    }
}

void ListControl::AddItem(std::string item, std::optional<int32_t> index) {
    const int32_t at = index.value_or(ListCount());
    if (at < 0 || at > ListCount()) {
        throw com::ComError::InvalidProcedureCall(Name());
    }
    m_Items.insert(m_Items.begin() + at, std::move(item));
    m_ItemData.insert(m_ItemData.begin() + at, 0);
    if (m_ListIndex >= at) {
        ++m_ListIndex; // the selected item stays selected
    }
}

void ListControl::RemoveItem(int32_t index) {
    if (index < 0 || index >= ListCount()) {
        throw com::ComError::InvalidProcedureCall(Name());
    }
    m_Items.erase(m_Items.begin() + index);
    m_ItemData.erase(m_ItemData.begin() + index);
    if (m_ListIndex == index) {
        m_ListIndex = -1;
    } else if (m_ListIndex > index) {
        --m_ListIndex;
    }
}

void ListControl::Clear() {
    m_Items.clear();
    m_ItemData.clear();
    m_ListIndex = -1;
}

const std::string& ListControl::List(int32_t index) const {
    CheckIndex(index);
    return m_Items[static_cast<std::size_t>(index)];
}

void ListControl::List(int32_t index, std::string item) {
    CheckIndex(index);
    m_Items[static_cast<std::size_t>(index)] = std::move(item);
}

int32_t ListControl::ItemData(int32_t index) const {
    CheckIndex(index);
    return m_ItemData[static_cast<std::size_t>(index)];
}

void ListControl::ItemData(int32_t index, int32_t data) {
    CheckIndex(index);
    m_ItemData[static_cast<std::size_t>(index)] = data;
}

void ListControl::ListIndex(int32_t index) {
    if (index != -1) {
        CheckIndex(index);
    }
    if (index == m_ListIndex) {
        return;
    }
    m_ListIndex = index;
    OnListIndexChanged();
    Raise(Click, "Click");
}

std::string ListControl::Text() const {
    return m_ListIndex >= 0 ? m_Items[static_cast<std::size_t>(m_ListIndex)] : std::string();
}

ListBox::ListBox() : ListControl("ListBox") {
    BackColor(vbWindowBackground);
    ForeColor(vbWindowText);
}

ComboBox::ComboBox() : ListControl("ComboBox") {
    BackColor(vbWindowBackground);
    ForeColor(vbWindowText);
}

void ComboBox::Style(int16_t style) {
    if (style != 0 && style != 2) {
        InvalidValue(*this);
    }
    m_Style = style;
}

std::string ComboBox::Text() const {
    return m_Style == 2 ? ListControl::Text() : m_Text;
}

void ComboBox::Text(std::string text) {
    if (m_Style == 2) {
        auto it = std::find(m_Items.begin(), m_Items.end(), text);
        if (it == m_Items.end()) {
            InvalidValue(*this);
        }
        ListIndex(static_cast<int32_t>(it - m_Items.begin()));
        return;
    }
    if (text == m_Text) {
        return;
    }
    m_Text = std::move(text);
    Raise(Change, "Change");
}

void ComboBox::OnListIndexChanged() {
    if (m_Style == 0) {
        m_Text = ListControl::Text();
    }
}

// ---- FileListBox ----------------------------------------------------------------------------------------

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    // Iterative glob with back-tracking to the last "*".
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    // "*.*" matches names without a dot too, as the toolkit's file list does.
    return p == pattern.size() || pattern.substr(p) == ".*";
}

FileListBox::FileListBox() : ListControl("FileListBox") {
    BackColor(vbWindowBackground);
    ForeColor(vbWindowText);
}

void FileListBox::Path(std::string path) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        throw com::ComError(errPathNotFound, "Path not found", Name());
    }
    m_Path = std::move(path);
    Refresh();
}

void FileListBox::Pattern(std::string pattern) {
    m_Pattern = std::move(pattern);
    if (!m_Path.empty()) {
        Refresh();
    }
}

void FileListBox::Refresh() {
    std::vector<std::string> names;
    std::vector<std::string> patterns;
    for (std::size_t start = 0;;) {
        const std::size_t end = m_Pattern.find(';', start);
        patterns.push_back(
            m_Pattern.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_Path, error)) {
        std::error_code fileError;
        if (!entry.is_regular_file(fileError)) {
            continue;
        }
        const std::string name = entry.path().filename().string();
        if (std::any_of(patterns.begin(), patterns.end(),
                        [&](const std::string& p) { return WildcardMatch(os::Trim(p), name); })) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return com::CollectionKeyFold(a) < com::CollectionKeyFold(b);
    });
    m_Items = std::move(names);
    m_ItemData.assign(m_Items.size(), 0);
    m_ListIndex = -1;
}

// ---- Frame, PictureBox ------------------------------------------------------------------------------------

Frame::Frame() : Control("Frame") {
    TabStop(false);
}

PictureBox::PictureBox() : Control("PictureBox") {}

void PictureBox::Picture(PicturePtr picture) {
    m_Picture = std::move(picture);
    ApplyAutoSize();
}

void PictureBox::BorderStyle(int16_t style) {
    if (style != 0 && style != 1) {
        InvalidValue(*this);
    }
    m_BorderStyle = style;
}

std::optional<std::pair<float, float>> PictureBox::ContentSize() const {
    if (!m_Picture) {
        return std::nullopt;
    }
    return std::make_pair(m_Picture->Width(), m_Picture->Height());
}

void PictureBox::Refresh() {
    m_Canvas.Clear();
    m_Canvas.SetClip(Width(), Height());
    Raise(Paint, "Paint");
}

// ---- VScrollBar -------------------------------------------------------------------------------------------

VScrollBar::VScrollBar() : Control("VScrollBar") {}

int16_t VScrollBar::Clamp(int32_t value) const {
    const int32_t low = std::min(m_Min, m_Max);
    const int32_t high = std::max(m_Min, m_Max);
    return static_cast<int16_t>(std::clamp(value, low, high));
}

void VScrollBar::SetValue(int16_t value, bool raiseChange) {
    if (value == m_Value) {
        return;
    }
    m_Value = value;
    if (raiseChange) {
        Raise(Change, "Change");
    }
}

void VScrollBar::Min(int16_t value) {
    m_Min = value;
    SetValue(Clamp(m_Value), true);
}

void VScrollBar::Max(int16_t value) {
    m_Max = value;
    SetValue(Clamp(m_Value), true);
}

void VScrollBar::Value(int16_t value) {
    if (Clamp(value) != value) {
        InvalidValue(*this);
    }
    SetValue(value, true);
}

void VScrollBar::SmallChange(int16_t value) {
    if (value < 1) {
        InvalidValue(*this);
    }
    m_SmallChange = value;
}

void VScrollBar::LargeChange(int16_t value) {
    if (value < 1) {
        InvalidValue(*this);
    }
    m_LargeChange = value;
}

void VScrollBar::UserScroll(int16_t value, bool dragging) {
    if (!AcceptsInput()) {
        return;
    }
    const int16_t clamped = Clamp(value);
    if (dragging) {
        m_Dragging = true;
        if (clamped != m_Value) {
            m_Value = clamped;
            Raise(Scroll, "Scroll");
        }
        return;
    }
    // Releasing the thumb ends with Change, also when the drag already reached the value.
    const bool changed = clamped != m_Value || m_Dragging;
    m_Dragging = false;
    m_Value = clamped;
    if (changed) {
        Raise(Change, "Change");
    }
}

void VScrollBar::UserStep(int16_t steps, bool page) {
    const int32_t direction = m_Max >= m_Min ? 1 : -1;
    UserScroll(Clamp(m_Value + direction * steps * (page ? m_LargeChange : m_SmallChange)), false);
}

// ---- Timer
// -------------------------------------------------------------------------------------------------

Timer::Timer() : Control("Timer") {}

Timer::~Timer() {
    Stop();
}

void Timer::Interval(int32_t ms) {
    if (ms < 0 || ms > 65535) {
        InvalidValue(*this);
    }
    m_Interval = ms;
    Sync();
}

void Timer::Stop() {
    m_Stopped = true;
    if (m_LoopTimer) {
        m_LoopTimer->SetEnabled(false);
        m_LoopTimer->OnTick({});
        m_LoopTimer.reset();
    }
}

void Timer::Sync() {
    if (m_Stopped) {
        return;
    }
    if (!m_LoopTimer) {
        if (!Enabled() || m_Interval == 0) {
            return; // nothing would tick; a timer that never runs needs no loop
        }
        m_LoopTimer = loop::CurrentLoop().CreateTimer();
        std::weak_ptr<Control> self = weak_from_this();
        m_LoopTimer->OnTick([self] {
            if (auto control = self.lock()) {
                auto* timer = static_cast<Timer*>(control.get());
                timer->Raise(timer->Tick, "Timer");
            }
        });
    }
    m_LoopTimer->SetInterval(m_Interval);
    m_LoopTimer->SetEnabled(Enabled());
}

// ---- Menu
// -----------------------------------------------------------------------------------------------------

Menu::Menu() : Control("Menu") {}

int32_t Menu::AddItem(Item item) {
    m_Items.push_back(std::move(item));
    return ItemCount();
}

Menu::Item& Menu::GetItem(int32_t number) {
    if (number < 1 || number > ItemCount()) {
        throw com::ComError::SubscriptOutOfRange(Name());
    }
    return m_Items[static_cast<std::size_t>(number - 1)];
}

const Menu::Item& Menu::GetItem(int32_t number) const {
    return const_cast<Menu*>(this)->GetItem(number);
}

void Menu::UserChoose(int32_t number) {
    if (!Enabled() || number < 1 || number > ItemCount()) {
        return;
    }
    const Item& item = m_Items[static_cast<std::size_t>(number - 1)];
    if (item.enabled && item.visible) {
        Raise(ItemClick, "Click", number);
    }
}

} // namespace platform::ui
