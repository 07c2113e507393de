// RegisterBarControls: the kinds and classes of the bar graph and the scrolling pane.
#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/ui/ControlKinds.h"

namespace views {

// Registers the kinds "ctlBar" and "ctlScrollPane" (with their design keys and ProgIDs, for designs and
// run-time Controls.Add) and their classes "RX38T906_4_02.ctlBar" and "RX38T906_4_02.ctlScrollPane".
// The bar's scale is made through `kinds`, which must outlive the bars made through either registry;
// when `kinds` has no "Scale" yet, the scale's kind is registered too. Registering again replaces the
// earlier entries.
void RegisterBarControls(platform::com::ClassRegistry& classes, platform::ui::KindRegistry& kinds);

} // namespace views
