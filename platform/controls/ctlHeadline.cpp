#include "platform/controls/ctlHeadline.h"

#include "platform/com/ComError.h"
#include "platform/ui/Control.h"

#include <algorithm>

namespace platform::controls {

namespace {

constexpr float Margin = 60;
constexpr float StateIconSize = 240;
constexpr float StateIconGap = 60;
const char* const DefaultStateToolTip = "Status";

std::string Key(std::string_view prefix, std::string_view name) {
    return std::string(prefix) + std::string(name);
}

std::string Numbered(std::string_view name, int32_t index) {
    return std::string(name) + std::to_string(index);
}

} // namespace

ui::PicturePtr LoadPictureByPath(const std::string& path) {
    if (path.empty()) {
        return nullptr;
    }
    std::string file = path;
    std::replace(file.begin(), file.end(), '\\', '/');
    try {
        return ui::LoadPicture(file);
    } catch (const com::ComError&) {
        return nullptr;
    }
}

ctlHeadline::ctlHeadline() : UserControl("ctlHeadline") {
    ResetSettings();
}

void ctlHeadline::ResetSettings() {
    m_StateToolTips.fill(DefaultStateToolTip);
    m_StateVisible.fill(true);
    m_HeadlineVisible = true;
    m_DeviceIconVisible = true;
    m_ToolTipsEnabled = true;
}

std::size_t ctlHeadline::Slot(int32_t index) {
    if (index < 1 || index > StateIconCount) {
        throw com::ComError(ui::errInvalidPropertyArrayIndex, "Invalid property array index", "ctlHeadline");
    }
    return static_cast<std::size_t>(index - 1);
}

void ctlHeadline::SetStateToolTip(int32_t index, std::string text) {
    Set(m_StateToolTips[Slot(index)], std::move(text));
}

const std::string& ctlHeadline::StateToolTip(int32_t index) const {
    return m_StateToolTips[Slot(index)];
}

void ctlHeadline::SetStateVisible(int32_t index, bool visible) {
    Set(m_StateVisible[Slot(index)], visible);
}

bool ctlHeadline::StateVisible(int32_t index) const {
    return m_StateVisible[Slot(index)];
}

bool ctlHeadline::StateIconShown(int32_t index) const {
    const std::size_t slot = Slot(index);
    return m_StateVisible[slot] && (m_DeviceState & (1 << slot)) != 0;
}

void ctlHeadline::DeviceIcon(std::string path) {
    if (path != m_DeviceIcon) {
        m_DeviceIconPicture = LoadPictureByPath(path);
        m_DeviceIcon = std::move(path);
        Refresh();
    }
}

void ctlHeadline::CompanyIcon(std::string path) {
    if (path != m_CompanyIcon) {
        m_CompanyIconPicture = LoadPictureByPath(path);
        m_CompanyIcon = std::move(path);
        Refresh();
    }
}

std::vector<ui::PropertySpec> ctlHeadline::DesignKeys(std::string_view prefix) {
    using ui::PropType;
    std::vector<ui::PropertySpec> keys;
    auto add = [&](std::string_view name, PropType type) {
        keys.push_back(ui::DesignKey(Key(prefix, name), type));
    };
    for (const char* name : {"visible", "deviceiconvisible", "tooltipsenabled"}) {
        add(name, PropType::Boolean);
    }
    for (const char* name : {"devicetypename", "devicetypenametooltip", "devicevendorname",
                             "devicevendornametooltip", "deviceversion", "deviceversiontooltip", "devicelink",
                             "companylink", "deviceicon", "companyicon"}) {
        add(name, PropType::String);
    }
    add("devicestate", PropType::Long);
    for (int32_t i = 1; i <= StateIconCount; ++i) {
        add(Numbered("devicestatetooltip", i), PropType::String);
        add(Numbered("devicestatevisible", i), PropType::Boolean);
    }
    add("backcolor", PropType::Color);
    return keys;
}

void ctlHeadline::ReadSettings(const com::PropertyBag& bag, std::string_view prefix) {
    auto text = [&](std::string_view name) {
        return com::CStr(bag.ReadProperty(Key(prefix, name), std::string()));
    };
    auto flag = [&](std::string_view name) { return com::CBool(bag.ReadProperty(Key(prefix, name), true)); };

    m_HeadlineVisible = flag("visible");
    m_DeviceIconVisible = flag("deviceiconvisible");
    m_ToolTipsEnabled = flag("tooltipsenabled");
    m_DeviceTypeName = text("devicetypename");
    m_DeviceTypeNameToolTip = text("devicetypenametooltip");
    m_DeviceVendorName = text("devicevendorname");
    m_DeviceVendorNameToolTip = text("devicevendornametooltip");
    m_DeviceVersion = text("deviceversion");
    m_DeviceVersionToolTip = text("deviceversiontooltip");
    m_DeviceState = com::CLng(bag.ReadProperty(Key(prefix, "devicestate"), int32_t{0}));
    for (int32_t i = 1; i <= StateIconCount; ++i) {
        const auto slot = static_cast<std::size_t>(i - 1);
        m_StateToolTips[slot] =
            com::CStr(bag.ReadProperty(Key(prefix, Numbered("devicestatetooltip", i)), DefaultStateToolTip));
        m_StateVisible[slot] = flag(Numbered("devicestatevisible", i));
    }
    m_DeviceLink = text("devicelink");
    m_CompanyLink = text("companylink");
    m_DeviceIcon = text("deviceicon");
    m_DeviceIconPicture = LoadPictureByPath(m_DeviceIcon);
    m_CompanyIcon = text("companyicon");
    m_CompanyIconPicture = LoadPictureByPath(m_CompanyIcon);
    BackColor(static_cast<ui::OleColor>(
        com::CLng(bag.ReadProperty(Key(prefix, "backcolor"), static_cast<int32_t>(ui::vbButtonFace)))));
    Refresh();
}

void ctlHeadline::WriteSettings(com::PropertyBag& bag, std::string_view prefix) const {
    auto text = [&](std::string_view name, const std::string& value) {
        bag.WriteProperty(Key(prefix, name), value, std::string());
    };
    auto flag = [&](std::string_view name, bool value) { bag.WriteProperty(Key(prefix, name), value, true); };

    flag("visible", m_HeadlineVisible);
    flag("deviceiconvisible", m_DeviceIconVisible);
    flag("tooltipsenabled", m_ToolTipsEnabled);
    text("devicetypename", m_DeviceTypeName);
    text("devicetypenametooltip", m_DeviceTypeNameToolTip);
    text("devicevendorname", m_DeviceVendorName);
    text("devicevendornametooltip", m_DeviceVendorNameToolTip);
    text("deviceversion", m_DeviceVersion);
    text("deviceversiontooltip", m_DeviceVersionToolTip);
    bag.WriteProperty(Key(prefix, "devicestate"), m_DeviceState, int32_t{0});
    for (int32_t i = 1; i <= StateIconCount; ++i) {
        const auto slot = static_cast<std::size_t>(i - 1);
        bag.WriteProperty(Key(prefix, Numbered("devicestatetooltip", i)), m_StateToolTips[slot],
                          std::string(DefaultStateToolTip));
        flag(Numbered("devicestatevisible", i), m_StateVisible[slot]);
    }
    text("devicelink", m_DeviceLink);
    text("companylink", m_CompanyLink);
    text("deviceicon", m_DeviceIcon);
    text("companyicon", m_CompanyIcon);
    bag.WriteProperty(Key(prefix, "backcolor"), static_cast<int32_t>(BackColor()),
                      static_cast<int32_t>(ui::vbButtonFace));
}

void ctlHeadline::UserControl_InitProperties() {
    ResetSettings();
}

void ctlHeadline::UserControl_ReadProperties(const com::PropertyBag& bag) {
    ReadSettings(bag, "stdheadline_");
}

void ctlHeadline::UserControl_WriteProperties(com::PropertyBag& bag) {
    WriteSettings(bag, "stdheadline_");
}

void ctlHeadline::UserControl_Paint(ui::DisplayList& canvas) {
    const float width = ScaleWidth();
    const float height = ScaleHeight();
    canvas.FillBox(0, 0, width, height, BackColor());
    if (!m_HeadlineVisible) {
        return;
    }
    float left = Margin;
    if (m_DeviceIconVisible && m_DeviceIconPicture) {
        const float w = m_DeviceIconPicture->Width();
        const float h = m_DeviceIconPicture->Height();
        canvas.DrawPicture(m_DeviceIconPicture, left, std::max(0.0F, (height - h) / 2), w, h);
        left += w + Margin;
    }
    ui::Font bold = GetFont();
    bold.bold = true;
    canvas.Text(left, Margin, m_DeviceTypeName, ui::vbWindowText, bold);
    std::string second = m_DeviceVendorName;
    if (!m_DeviceVersion.empty()) {
        second += (second.empty() ? "" : " ") + m_DeviceVersion;
    }
    if (!second.empty()) {
        canvas.Text(left, Margin + ui::TextHeight(bold), second, ui::vbWindowText, GetFont());
    }

    float right = width - Margin;
    if (m_CompanyIconPicture) {
        const float w = m_CompanyIconPicture->Width();
        const float h = m_CompanyIconPicture->Height();
        right -= w;
        canvas.DrawPicture(m_CompanyIconPicture, right, std::max(0.0F, (height - h) / 2), w, h);
        right -= Margin;
    }
    // Fixed slots, so an icon keeps its place whichever others are shown.
    const float top = std::max(0.0F, (height - StateIconSize) / 2);
    for (int32_t i = 1; i <= StateIconCount; ++i) {
        if (!StateIconShown(i)) {
            continue;
        }
        const float x = right - static_cast<float>(StateIconCount - i + 1) * (StateIconSize + StateIconGap);
        canvas.FillBox(x, top, x + StateIconSize, top + StateIconSize,
                       StateColors[static_cast<std::size_t>(i - 1)]);
    }
}

} // namespace platform::controls
