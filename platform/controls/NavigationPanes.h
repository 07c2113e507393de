// The navigation control's three panes (device information, device parameters with the tree, DTM state).
#pragma once

#include "platform/controls/NavTreeView.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Picture.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace platform::controls {

// Common part of the panes: title, size and visibility from the design, and the owner's repaint.
class NavPane {
public:
    NavPane() = default;
    NavPane(const NavPane&) = delete;
    NavPane& operator=(const NavPane&) = delete;

    const std::string& Title() const { return m_Title; }
    void Title(std::string title) { Set(m_Title, std::move(title)); }
    ui::OleColor BackColor() const { return m_BackColor; }
    void BackColor(ui::OleColor color) { Set(m_BackColor, color); }
    bool Visible() const { return m_Visible; }
    void Visible(bool visible) { Set(m_Visible, visible); }
    bool ShowTitleBar() const { return m_ShowTitleBar; }
    void ShowTitleBar(bool show) { Set(m_ShowTitleBar, show); }
    // Whether the pane keeps its height when the control is resized.
    bool FixHeight() const { return m_FixHeight; }
    void FixHeight(bool fix) { Set(m_FixHeight, fix); }
    // Twips.
    float Height() const { return m_Height; }
    void Height(float height) { Set(m_Height, height < 0 ? 0.0F : height); }
    float Width() const { return m_Width; }
    void Width(float width) { Set(m_Width, width < 0 ? 0.0F : width); }

    void OnChanged(std::function<void()> handler) { m_OnChanged = std::move(handler); }

protected:
    template <class T> void Set(T& member, T value) {
        if (!(member == value)) {
            member = std::move(value);
            Changed();
        }
    }
    void Changed() const {
        if (m_OnChanged) {
            m_OnChanged();
        }
    }

private:
    std::string m_Title;
    ui::OleColor m_BackColor = ui::vbWindowBackground;
    bool m_Visible = true;
    bool m_ShowTitleBar = true;
    bool m_FixHeight = false;
    float m_Height = 0;
    float m_Width = 2625;
    std::function<void()> m_OnChanged;
};

// The device-information pane (`devInfo`).
class DevInfoPane : public NavPane {
public:
    const std::string& TagText() const { return m_TagText; }
    void TagText(std::string text) { Set(m_TagText, std::move(text)); }
    const std::string& TagLabel() const { return m_TagLabel; }
    void TagLabel(std::string text) { Set(m_TagLabel, std::move(text)); }
    const std::string& SerialNoText() const { return m_SerialNoText; }
    void SerialNoText(std::string text) { Set(m_SerialNoText, std::move(text)); }
    const std::string& SerialNoLabel() const { return m_SerialNoLabel; }
    void SerialNoLabel(std::string text) { Set(m_SerialNoLabel, std::move(text)); }
    // The path of a picture file ("\" and "/" both separate folders). A file that cannot be loaded
    // leaves the pane without picture; the path is kept all the same.
    const std::string& Picture() const { return m_Picture; }
    void Picture(std::string path);
    const ui::PicturePtr& LoadedPicture() const { return m_LoadedPicture; }

private:
    std::string m_TagText, m_TagLabel, m_SerialNoText, m_SerialNoLabel, m_Picture;
    ui::PicturePtr m_LoadedPicture;
};

// The device-parameter pane (`devParameter`) with the tree of device functions.
class DevParameterPane : public NavPane {
public:
    NavTreeView& TreeView() { return m_TreeView; }
    const NavTreeView& TreeView() const { return m_TreeView; }

private:
    NavTreeView m_TreeView;
};

// The cyclic-refresh settings of the DTM-information pane (`dtmInfo.Cycle`).
class NavCycle {
public:
    NavCycle() = default;
    NavCycle(const NavCycle&) = delete;
    NavCycle& operator=(const NavCycle&) = delete;

    // 0 off, 1 on; any other value raises 380.
    int16_t CyclicRefresh() const { return m_CyclicRefresh; }
    void CyclicRefresh(int16_t value);
    bool CyclicRefreshEnable() const { return m_CyclicRefreshEnable; }
    void CyclicRefreshEnable(bool enable) { Set(m_CyclicRefreshEnable, enable); }
    const std::string& CyclicRefreshLabel() const { return m_CyclicRefreshLabel; }
    void CyclicRefreshLabel(std::string text) { Set(m_CyclicRefreshLabel, std::move(text)); }
    // Milliseconds; negative values raise 380.
    int32_t Interval() const { return m_Interval; }
    void Interval(int32_t ms);
    const std::string& IntervalLabel() const { return m_IntervalLabel; }
    void IntervalLabel(std::string text) { Set(m_IntervalLabel, std::move(text)); }

    void OnChanged(std::function<void()> handler) { m_OnChanged = std::move(handler); }

private:
    template <class T> void Set(T& member, T value) {
        if (!(member == value)) {
            member = std::move(value);
            if (m_OnChanged) {
                m_OnChanged();
            }
        }
    }

    int16_t m_CyclicRefresh = 0;
    bool m_CyclicRefreshEnable = false;
    std::string m_CyclicRefreshLabel;
    int32_t m_Interval = 5000;
    std::string m_IntervalLabel;
    std::function<void()> m_OnChanged;
};

// The DTM-information pane (`dtmInfo`): data state, connection state and the cycle settings.
class DtmInfoPane : public NavPane {
public:
    static constexpr int32_t ConnectStateCount = 2; // 1 no communication object, 2 one present

    // 0 to 3; any other value raises 380.
    int32_t DataState() const { return m_DataState; }
    void DataState(int32_t state);
    const std::string& DataStateLabel() const { return m_DataStateLabel; }
    void DataStateLabel(std::string text) { Set(m_DataStateLabel, std::move(text)); }
    // 1 or 2; any other value raises 380.
    int32_t ConnectState() const { return m_ConnectState; }
    void ConnectState(int32_t state);
    // The label shown for a connection state; a state outside 1..2 raises 381.
    void ConnectStateLabel(int32_t state, std::string text);
    const std::string& ConnectStateLabel(int32_t state) const;
    // The label for the current state.
    const std::string& CurrentConnectStateLabel() const { return ConnectStateLabel(m_ConnectState); }

    NavCycle& Cycle() { return m_Cycle; }
    const NavCycle& Cycle() const { return m_Cycle; }

private:
    static std::size_t LabelSlot(int32_t state);

    int32_t m_DataState = 0;
    std::string m_DataStateLabel;
    int32_t m_ConnectState = 1;
    std::array<std::string, ConnectStateCount> m_ConnectStateLabels;
    NavCycle m_Cycle;
};

// `NavigationPanes`: the three panes in their order devInfo, devParameter, dtmInfo.
class NavPanes {
public:
    static constexpr int32_t Count = 3;

    DevInfoPane& devInfo() { return m_DevInfo; }
    DevParameterPane& devParameter() { return m_DevParameter; }
    DtmInfoPane& dtmInfo() { return m_DtmInfo; }
    const DevInfoPane& devInfo() const { return m_DevInfo; }
    const DevParameterPane& devParameter() const { return m_DevParameter; }
    const DtmInfoPane& dtmInfo() const { return m_DtmInfo; }
    // 1-based, in the order above; raises 9 outside 1..3.
    NavPane& Item(int32_t index);

    // One handler for every pane, the tree and the cycle settings.
    void OnChanged(const std::function<void()>& handler);

private:
    DevInfoPane m_DevInfo;
    DevParameterPane m_DevParameter;
    DtmInfoPane m_DtmInfo;
};

// The capability a hosted view finds on its parent when the navigation control hosts it: the path to
// the panes (a view's cyclic-refresh toggle sets NavigationPanes().dtmInfo().Cycle().CyclicRefresh).
// A view hosted elsewhere finds no such parent and goes on unharmed.
class IHasNavigationPanes {
public:
    virtual ~IHasNavigationPanes() = default;
    virtual NavPanes& NavigationPanes() = 0;
};

} // namespace platform::controls
