#include "platform/controls/NavigationPanes.h"

#include "platform/com/ComError.h"
#include "platform/controls/ctlHeadline.h"
#include "platform/ui/Control.h"

namespace platform::controls {

void DevInfoPane::Picture(std::string path) {
    if (path == m_Picture) {
        return;
    }
    m_LoadedPicture = LoadPictureByPath(path);
    m_Picture = std::move(path);
    Changed();
}

void NavCycle::CyclicRefresh(int16_t value) {
    if (value != 0 && value != 1) {
        throw com::ComError(ui::errInvalidPropertyValue, "Invalid property value", "Cycle.CyclicRefresh");
    }
    Set(m_CyclicRefresh, value);
}

void NavCycle::Interval(int32_t ms) {
    if (ms < 0) {
        throw com::ComError(ui::errInvalidPropertyValue, "Invalid property value", "Cycle.Interval");
    }
    Set(m_Interval, ms);
}

void DtmInfoPane::DataState(int32_t state) {
    if (state < 0 || state > 3) {
        throw com::ComError(ui::errInvalidPropertyValue, "Invalid property value", "dtmInfo.DataState");
    }
    Set(m_DataState, state);
}

void DtmInfoPane::ConnectState(int32_t state) {
    if (state < 1 || state > ConnectStateCount) {
        throw com::ComError(ui::errInvalidPropertyValue, "Invalid property value", "dtmInfo.ConnectState");
    }
    Set(m_ConnectState, state);
}

std::size_t DtmInfoPane::LabelSlot(int32_t state) {
    if (state < 1 || state > ConnectStateCount) {
        throw com::ComError(ui::errInvalidPropertyArrayIndex, "Invalid property array index",
                            "dtmInfo.ConnectStateLabel");
    }
    return static_cast<std::size_t>(state - 1);
}

void DtmInfoPane::ConnectStateLabel(int32_t state, std::string text) {
    Set(m_ConnectStateLabels[LabelSlot(state)], std::move(text));
}

const std::string& DtmInfoPane::ConnectStateLabel(int32_t state) const {
    return m_ConnectStateLabels[LabelSlot(state)];
}

NavPane& NavPanes::Item(int32_t index) {
    switch (index) {
    case 1:
        return m_DevInfo;
    case 2:
        return m_DevParameter;
    case 3:
        return m_DtmInfo;
    default:
        throw com::ComError::SubscriptOutOfRange("NavigationPanes");
    }
}

void NavPanes::OnChanged(const std::function<void()>& handler) {
    m_DevInfo.OnChanged(handler);
    m_DevParameter.OnChanged(handler);
    m_DtmInfo.OnChanged(handler);
    m_DtmInfo.Cycle().OnChanged(handler);
}

} // namespace platform::controls
