// The common controls the views use: TabStrip, StatusBar, ProgressBar and ImageList.
#pragma once

#include "platform/com/Collection.h"
#include "platform/ui/Control.h"
#include "platform/ui/Picture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

constexpr int32_t errIndexOutOfBounds = 35600;

// The 1-based, keyed item lists of the common controls (tabs, panels, list images). Keys are optional,
// unique and compared without regard to ASCII case. Errors: 35600 for an index outside 1..Count, 35601
// for an unknown key, 35602 for a key in use. Items are shared objects, so identity can be compared.
template <class T> class KeyedItems {
public:
    using Ptr = std::shared_ptr<T>;

    int32_t Count() const { return static_cast<int32_t>(m_Items.size()); }
    const Ptr& Item(int32_t index) const {
        if (index < 1 || index > Count()) {
            throw com::ComError(errIndexOutOfBounds, "Index out of bounds");
        }
        return m_Items[static_cast<std::size_t>(index - 1)];
    }
    const Ptr& Item(std::string_view key) const {
        for (const Ptr& item : m_Items) {
            if (!item->Key().empty() && Fold(item->Key()) == Fold(key)) {
                return item;
            }
        }
        throw com::ComError(errElementNotFound, "Element not found");
    }
    bool Exists(std::string_view key) const {
        for (const Ptr& item : m_Items) {
            if (!item->Key().empty() && Fold(item->Key()) == Fold(key)) {
                return true;
            }
        }
        return false;
    }
    // 1-based position of the item, 0 when it is not in the list.
    int32_t IndexOf(const T* item) const {
        for (std::size_t i = 0; i < m_Items.size(); ++i) {
            if (m_Items[i].get() == item) {
                return static_cast<int32_t>(i + 1);
            }
        }
        return 0;
    }
    void CheckKeyFree(std::string_view key, const T* except = nullptr) const {
        if (key.empty()) {
            return;
        }
        for (const Ptr& item : m_Items) {
            if (item.get() != except && Fold(item->Key()) == Fold(key)) {
                throw com::ComError(errKeyNotUnique, "Key is not unique in collection");
            }
        }
    }
    auto begin() const { return m_Items.begin(); }
    auto end() const { return m_Items.end(); }

    // For the owning control only.
    void Insert(std::optional<int32_t> index, Ptr item) {
        if (index && (*index < 1 || *index > Count() + 1)) {
            throw com::ComError(errIndexOutOfBounds, "Index out of bounds");
        }
        CheckKeyFree(item->Key());
        m_Items.insert(index ? m_Items.begin() + (*index - 1) : m_Items.end(), std::move(item));
    }
    Ptr Erase(int32_t index) {
        Ptr item = Item(index);
        m_Items.erase(m_Items.begin() + (index - 1));
        return item;
    }
    void Clear() { m_Items.clear(); }

private:
    static std::string Fold(std::string_view key) { return com::CollectionKeyFold(key); }
    std::vector<Ptr> m_Items;
};

class TabStrip;

// One tab. Its Index follows its place in the strip; Key changes are checked for uniqueness.
class Tab {
public:
    Tab(TabStrip& strip, std::string key, std::string caption);
    const std::string& Key() const { return m_Key; }
    void Key(std::string key);
    const std::string& Caption() const { return m_Caption; }
    void Caption(std::string caption) { m_Caption = std::move(caption); }
    const std::string& ToolTipText() const { return m_ToolTipText; }
    void ToolTipText(std::string text) { m_ToolTipText = std::move(text); }
    // 1-based; 0 once the tab was removed from its strip.
    int32_t Index() const;
    bool Selected() const;
    // True selects the tab (raising the strip's Click when the selection changes); False is ignored,
    // as a strip always has a selected tab while it has tabs.
    void Selected(bool selected);

private:
    friend class TabStrip;
    TabStrip* m_Strip;
    std::string m_Key;
    std::string m_Caption;
    std::string m_ToolTipText;
};
using TabPtr = std::shared_ptr<Tab>;

// Tabs 1-based with key, caption and index. The first tab added becomes the selected one. Every change
// of the selection, by the user or from code (Tab.Selected = True, SelectedItem, removing the selected
// tab), raises Click synchronously; selecting the tab that is already selected raises nothing. When the
// selected tab is removed, the tab that takes its place is selected (the new last one when it was last).
class TabStrip : public Control {
public:
    TabStrip();
    bool CanFocus() const override { return true; }
    const KeyedItems<Tab>& Tabs() const { return m_Tabs; }
    // Appends (or inserts at the 1-based index) a tab; raises 35602 for a key in use.
    TabPtr AddTab(std::optional<int32_t> index = std::nullopt, std::string key = {},
                  std::string caption = {});
    void RemoveTab(int32_t index);
    void RemoveTab(std::string_view key) { RemoveTab(m_Tabs.IndexOf(m_Tabs.Item(key).get())); }
    void ClearTabs();
    // Null when the strip has no tabs.
    const TabPtr& SelectedItem() const { return m_Selected; }
    void SelectedItem(const TabPtr& tab);
    // The user clicks a tab (1-based).
    void UserSelectTab(int32_t index);

private:
    friend class Tab;
    void Select(const TabPtr& tab);
    KeyedItems<Tab> m_Tabs;
    TabPtr m_Selected;
};

// One panel of a status bar. Left follows the widths of the visible panels before it.
class Panel {
public:
    Panel(std::string key, std::string text) : m_Key(std::move(key)), m_Text(std::move(text)) {}
    const std::string& Key() const { return m_Key; }
    const std::string& Text() const { return m_Text; }
    void Text(std::string text) { m_Text = std::move(text); }
    const PicturePtr& Picture() const { return m_Picture; }
    void Picture(PicturePtr picture) { m_Picture = std::move(picture); }
    float Width() const { return m_Width; }
    // Not below MinWidth; negative raises 380.
    void Width(float width);
    float MinWidth() const { return m_MinWidth; }
    void MinWidth(float width);
    bool Visible() const { return m_Visible; }
    void Visible(bool visible) { m_Visible = visible; }
    const std::string& ToolTipText() const { return m_ToolTipText; }
    void ToolTipText(std::string text) { m_ToolTipText = std::move(text); }

private:
    std::string m_Key;
    std::string m_Text;
    PicturePtr m_Picture;
    float m_Width = 1440;
    float m_MinWidth = 0;
    bool m_Visible = true;
    std::string m_ToolTipText;
};
using PanelPtr = std::shared_ptr<Panel>;

class StatusBar : public Control {
public:
    StatusBar();
    const KeyedItems<Panel>& Panels() const { return m_Panels; }
    PanelPtr AddPanel(std::optional<int32_t> index = std::nullopt, std::string key = {},
                      std::string text = {});
    void RemovePanel(int32_t index) { m_Panels.Erase(index); }
    // The panel's left edge in the bar: the widths of the visible panels before it; 35600/35601 when
    // the panel is not the bar's.
    float PanelLeft(const Panel& panel) const;
    float PanelLeft(std::string_view key) const { return PanelLeft(*m_Panels.Item(key)); }

private:
    KeyedItems<Panel> m_Panels;
};

// Value lies in Min..Max (380 outside, and for Min >= Max).
class ProgressBar : public Control {
public:
    ProgressBar();
    float Min() const { return m_Min; }
    void Min(float value);
    float Max() const { return m_Max; }
    void Max(float value);
    float Value() const { return m_Value; }
    void Value(float value);

private:
    float m_Min = 0;
    float m_Max = 100;
    float m_Value = 0;
};

// One image of an image list: its key and the picture object, handed out as the same object each time.
class ListImage {
public:
    ListImage(std::string key, PicturePtr picture) : m_Key(std::move(key)), m_Picture(std::move(picture)) {}
    const std::string& Key() const { return m_Key; }
    const PicturePtr& Picture() const { return m_Picture; }

private:
    std::string m_Key;
    PicturePtr m_Picture;
};
using ListImagePtr = std::shared_ptr<ListImage>;

// Images by key. The first image fixes ImageWidth/ImageHeight (pixels) unless they were set before.
class ImageList : public Control {
public:
    ImageList();
    bool IsVisual() const override { return false; }
    const KeyedItems<ListImage>& ListImages() const { return m_Images; }
    // Raises 35602 for a key in use and 5 for a null picture.
    ListImagePtr AddImage(std::string key, PicturePtr picture, std::optional<int32_t> index = std::nullopt);
    void RemoveImage(int32_t index) { m_Images.Erase(index); }
    // The picture of a key (35601 when there is none).
    const PicturePtr& Picture(std::string_view key) const { return m_Images.Item(key)->Picture(); }
    int32_t ImageWidth() const { return m_ImageWidth; }
    void ImageWidth(int32_t pixels);
    int32_t ImageHeight() const { return m_ImageHeight; }
    void ImageHeight(int32_t pixels);
    // The image width in twips (scale units of a view).
    float ImageWidthTwips() const { return PixelsToTwipsX(static_cast<float>(m_ImageWidth)); }

private:
    KeyedItems<ListImage> m_Images;
    int32_t m_ImageWidth = 0;
    int32_t m_ImageHeight = 0;
};

} // namespace platform::ui
