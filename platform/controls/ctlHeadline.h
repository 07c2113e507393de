// ctlHeadline: the device headline (device texts, icons, links and four state icons) of the views.
#pragma once

#include "platform/com/PropertyBag.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/Picture.h"
#include "platform/ui/UserControl.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::controls {

// Loads a picture file named by a path in which "\" and "/" both separate folders (callers build
// paths as the installation folder followed by "\Resources\..."). Null for an empty path or a file
// that cannot be loaded: a missing icon must not stop a view from opening.
ui::PicturePtr LoadPictureByPath(const std::string& path);

// The headline. `DeviceState` is a bit mask of the four state icons, bit 0 for icon 1; an icon shows
// when its bit is set and it is visible (`SetStateVisible`). Icon indices are 1 to 4; any other index
// raises 381 "Invalid property array index".
class ctlHeadline : public ui::UserControl {
public:
    static constexpr int32_t StateIconCount = 4;
    // The colours the state icons are painted in: 1 good, 2 and 3 notes, 4 failure.
    static constexpr std::array<ui::OleColor, StateIconCount> StateColors = {
        ui::RgbColor(0, 160, 0), ui::RgbColor(0, 96, 192), ui::RgbColor(224, 160, 0),
        ui::RgbColor(208, 0, 0)};

    ctlHeadline();

    const std::string& DeviceTypeName() const { return m_DeviceTypeName; }
    void DeviceTypeName(std::string text) { Set(m_DeviceTypeName, std::move(text)); }
    const std::string& DeviceVendorName() const { return m_DeviceVendorName; }
    void DeviceVendorName(std::string text) { Set(m_DeviceVendorName, std::move(text)); }
    const std::string& DeviceVersion() const { return m_DeviceVersion; }
    void DeviceVersion(std::string text) { Set(m_DeviceVersion, std::move(text)); }
    const std::string& DeviceTypeNameToolTip() const { return m_DeviceTypeNameToolTip; }
    void DeviceTypeNameToolTip(std::string text) { Set(m_DeviceTypeNameToolTip, std::move(text)); }
    const std::string& DeviceVendorNameToolTip() const { return m_DeviceVendorNameToolTip; }
    void DeviceVendorNameToolTip(std::string text) { Set(m_DeviceVendorNameToolTip, std::move(text)); }
    const std::string& DeviceVersionToolTip() const { return m_DeviceVersionToolTip; }
    void DeviceVersionToolTip(std::string text) { Set(m_DeviceVersionToolTip, std::move(text)); }

    int32_t DeviceState() const { return m_DeviceState; }
    void DeviceState(int32_t mask) { Set(m_DeviceState, mask); }
    void SetStateToolTip(int32_t index, std::string text);
    const std::string& StateToolTip(int32_t index) const;
    void SetStateVisible(int32_t index, bool visible);
    bool StateVisible(int32_t index) const;
    // The icon's bit is set in DeviceState and the icon is visible.
    bool StateIconShown(int32_t index) const;

    const std::string& DeviceLink() const { return m_DeviceLink; }
    void DeviceLink(std::string link) { Set(m_DeviceLink, std::move(link)); }
    const std::string& CompanyLink() const { return m_CompanyLink; }
    void CompanyLink(std::string link) { Set(m_CompanyLink, std::move(link)); }

    // Paths of picture files; the pictures are loaded when the path is set (see LoadPictureByPath).
    const std::string& DeviceIcon() const { return m_DeviceIcon; }
    void DeviceIcon(std::string path);
    const std::string& CompanyIcon() const { return m_CompanyIcon; }
    void CompanyIcon(std::string path);
    const ui::PicturePtr& DeviceIconPicture() const { return m_DeviceIconPicture; }
    const ui::PicturePtr& CompanyIconPicture() const { return m_CompanyIconPicture; }

    bool HeadlineVisible() const { return m_HeadlineVisible; }
    void HeadlineVisible(bool visible) { Set(m_HeadlineVisible, visible); }
    bool DeviceIconVisible() const { return m_DeviceIconVisible; }
    void DeviceIconVisible(bool visible) { Set(m_DeviceIconVisible, visible); }
    bool ToolTipsEnabled() const { return m_ToolTipsEnabled; }
    void ToolTipsEnabled(bool enabled) { Set(m_ToolTipsEnabled, enabled); }

    // The design settings under a key prefix: "stdheadline_" on a view, "stdheadline." inside the
    // navigation control. Absent keys give the defaults; Write stores only what differs from them.
    void ReadSettings(const com::PropertyBag& bag, std::string_view prefix);
    void WriteSettings(com::PropertyBag& bag, std::string_view prefix) const;
    // The design keys ReadSettings reads, under the prefix, for the kind registrations.
    static std::vector<ui::PropertySpec> DesignKeys(std::string_view prefix);

protected:
    void UserControl_InitProperties() override;
    void UserControl_ReadProperties(const com::PropertyBag& bag) override;
    void UserControl_WriteProperties(com::PropertyBag& bag) override;
    void UserControl_Resize() override { Refresh(); }
    void UserControl_Paint(ui::DisplayList& canvas) override;

private:
    static std::size_t Slot(int32_t index);
    template <class T> void Set(T& member, T value) {
        if (!(member == value)) {
            member = std::move(value);
            Refresh();
        }
    }
    void ResetSettings();

    std::string m_DeviceTypeName, m_DeviceVendorName, m_DeviceVersion;
    std::string m_DeviceTypeNameToolTip, m_DeviceVendorNameToolTip, m_DeviceVersionToolTip;
    int32_t m_DeviceState = 0;
    std::array<std::string, StateIconCount> m_StateToolTips;
    std::array<bool, StateIconCount> m_StateVisible{};
    std::string m_DeviceLink, m_CompanyLink;
    std::string m_DeviceIcon, m_CompanyIcon;
    ui::PicturePtr m_DeviceIconPicture, m_CompanyIconPicture;
    bool m_HeadlineVisible = true;
    bool m_DeviceIconVisible = true;
    bool m_ToolTipsEnabled = true;
};

} // namespace platform::controls
