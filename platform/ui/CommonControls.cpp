#include "platform/ui/CommonControls.h"

#include <cmath>

namespace platform::ui {

namespace {

[[noreturn]] void InvalidValue(std::string source) {
    throw com::ComError(errInvalidPropertyValue, "Invalid property value", std::move(source));
}

} // namespace

// ---- Tab, TabStrip ----------------------------------------------------------------------------------

Tab::Tab(TabStrip& strip, std::string key, std::string caption)
    : m_Strip(&strip), m_Key(std::move(key)), m_Caption(std::move(caption)) {}

void Tab::Key(std::string key) {
    if (m_Strip != nullptr) {
        m_Strip->m_Tabs.CheckKeyFree(key, this);
    }
    m_Key = std::move(key);
}

int32_t Tab::Index() const {
    return m_Strip != nullptr ? m_Strip->m_Tabs.IndexOf(this) : 0;
}

bool Tab::Selected() const {
    return m_Strip != nullptr && m_Strip->m_Selected.get() == this;
}

void Tab::Selected(bool selected) {
    if (selected && m_Strip != nullptr) {
        m_Strip->Select(m_Strip->m_Tabs.Item(Index()));
    }
}

TabStrip::TabStrip() : Control("TabStrip") {}

TabPtr TabStrip::AddTab(std::optional<int32_t> index, std::string key, std::string caption) {
    auto tab = std::make_shared<Tab>(*this, std::move(key), std::move(caption));
    m_Tabs.Insert(index, tab);
    if (!m_Selected) {
        Select(tab);
    }
    return tab;
}

void TabStrip::RemoveTab(int32_t index) {
    const bool wasSelected = m_Tabs.Item(index) == m_Selected;
    TabPtr removed = m_Tabs.Erase(index);
    removed->m_Strip = nullptr;
    if (!wasSelected) {
        return;
    }
    if (m_Tabs.Count() == 0) {
        m_Selected.reset();
        Raise(Click, "Click");
        return;
    }
    m_Selected.reset();
    Select(m_Tabs.Item(std::min(index, m_Tabs.Count())));
}

void TabStrip::ClearTabs() {
    for (const TabPtr& tab : m_Tabs) {
        tab->m_Strip = nullptr;
    }
    m_Tabs.Clear();
    if (m_Selected) {
        m_Selected.reset();
        Raise(Click, "Click");
    }
}

void TabStrip::SelectedItem(const TabPtr& tab) {
    if (!tab || tab->m_Strip != this) {
        throw com::ComError::InvalidProcedureCall(Name());
    }
    Select(tab);
}

void TabStrip::Select(const TabPtr& tab) {
    if (tab == m_Selected) {
        return;
    }
    m_Selected = tab;
    Raise(Click, "Click");
}

void TabStrip::UserSelectTab(int32_t index) {
    if (AcceptsInput() && index >= 1 && index <= m_Tabs.Count()) {
        Select(m_Tabs.Item(index));
    }
}

// ---- Panel, StatusBar --------------------------------------------------------------------------------

void Panel::Width(float width) {
    if (width < 0 || !std::isfinite(width)) {
        InvalidValue(m_Key);
    }
    m_Width = std::max(width, m_MinWidth);
}

void Panel::MinWidth(float width) {
    if (width < 0 || !std::isfinite(width)) {
        InvalidValue(m_Key);
    }
    m_MinWidth = width;
    m_Width = std::max(m_Width, m_MinWidth);
}

StatusBar::StatusBar() : Control("StatusBar") {}

PanelPtr StatusBar::AddPanel(std::optional<int32_t> index, std::string key, std::string text) {
    auto panel = std::make_shared<Panel>(std::move(key), std::move(text));
    m_Panels.Insert(index, panel);
    return panel;
}

float StatusBar::PanelLeft(const Panel& panel) const {
    float left = 0;
    for (const PanelPtr& each : m_Panels) {
        if (each.get() == &panel) {
            return left;
        }
        if (each->Visible()) {
            left += each->Width();
        }
    }
    throw com::ComError(errElementNotFound, "Element not found", Name());
}

// ---- ProgressBar ----------------------------------------------------------------------------------------

ProgressBar::ProgressBar() : Control("ProgressBar") {}

void ProgressBar::Min(float value) {
    if (!(value < m_Max)) {
        InvalidValue(Name());
    }
    m_Min = value;
    m_Value = std::max(m_Value, m_Min);
}

void ProgressBar::Max(float value) {
    if (!(value > m_Min)) {
        InvalidValue(Name());
    }
    m_Max = value;
    m_Value = std::min(m_Value, m_Max);
}

void ProgressBar::Value(float value) {
    if (!(value >= m_Min && value <= m_Max)) {
        InvalidValue(Name());
    }
    m_Value = value;
}

// ---- ImageList
// ----------------------------------------------------------------------------------------------

ImageList::ImageList() : Control("ImageList") {}

ListImagePtr ImageList::AddImage(std::string key, PicturePtr picture, std::optional<int32_t> index) {
    if (!picture) {
        throw com::ComError::InvalidProcedureCall(Name());
    }
    auto image = std::make_shared<ListImage>(std::move(key), std::move(picture));
    m_Images.Insert(index, image);
    if (m_ImageWidth == 0 && m_ImageHeight == 0) {
        m_ImageWidth = image->Picture()->WidthPixels();
        m_ImageHeight = image->Picture()->HeightPixels();
    }
    return image;
}

void ImageList::ImageWidth(int32_t pixels) {
    if (pixels < 0) {
        InvalidValue(Name());
    }
    m_ImageWidth = pixels;
}

void ImageList::ImageHeight(int32_t pixels) {
    if (pixels < 0) {
        InvalidValue(Name());
    }
    m_ImageHeight = pixels;
}

} // namespace platform::ui
