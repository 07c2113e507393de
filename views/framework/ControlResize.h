// clsCtlResize: keeps the right and bottom margins of chosen controls when their view is resized.
#pragma once

#include "platform/com/Collection.h"
#include "platform/ui/Control.h"
#include "platform/ui/UserControl.h"

#include <cstdint>

namespace views {

enum ControlResizeMode : int32_t {
    crmWidth = 0,
    crmHeight = 1,
    crmBoth = 2,
};

// Add records a control's margins to the view's right and bottom edges (in twips, keyed by the control's
// Name without regard to case); Resize re-applies them to the view's current size. A failed Add (the name is
// registered already, as for the second member of a control array) switches all resizing of this object off
// until a later Add succeeds; entries made before the failure stay.
class clsCtlResize {
public:
    // Never raises.
    void Add(const platform::ui::UserControl& userCtl, const platform::ui::Control& ctl);
    // Nothing while switched off. A width or height that would be 0 or less is not applied; any mode
    // outside crmWidth..crmBoth changes nothing. Raises 5 for a control whose name was never registered.
    void Resize(const platform::ui::UserControl& userCtl, platform::ui::Control& ctl, ControlResizeMode mode);

    bool IsInit() const { return m_bInit; }

private:
    platform::com::Collection<float> m_colRightMargin;
    platform::com::Collection<float> m_colBottomMargin;
    bool m_bInit = false;
};

} // namespace views
