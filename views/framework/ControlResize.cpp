#include "views/framework/ControlResize.h"

#include <exception>

namespace views {

void clsCtlResize::Add(const platform::ui::UserControl& userCtl, const platform::ui::Control& ctl) {
    try {
        const float rightMargin = userCtl.ScaleWidth() - (ctl.Width() + ctl.Left());
        const float bottomMargin = userCtl.ScaleHeight() - (ctl.Height() + ctl.Top());
        m_colRightMargin.Add(rightMargin, ctl.Name());
        m_colBottomMargin.Add(bottomMargin, ctl.Name());
        m_bInit = true;
    } catch (const std::exception&) {
        // Registration never reports; a control that cannot be registered switches the resizing off, so that
        // no control is moved by half-known margins.
        m_bInit = false;
    }
}

void clsCtlResize::Resize(const platform::ui::UserControl& userCtl, platform::ui::Control& ctl,
                          ControlResizeMode mode) {
    if (!m_bInit) {
        return;
    }
    if (mode == crmWidth || mode == crmBoth) {
        const float width = userCtl.ScaleWidth() - m_colRightMargin.Item(ctl.Name()) - ctl.Left();
        if (width > 0) {
            ctl.Width(width);
        }
    }
    if (mode == crmHeight || mode == crmBoth) {
        const float height = userCtl.ScaleHeight() - m_colBottomMargin.Item(ctl.Name()) - ctl.Top();
        if (height > 0) {
            ctl.Height(height);
        }
    }
}

} // namespace views
