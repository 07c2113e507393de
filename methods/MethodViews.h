// RegisterMethodViews: the ProgIDs and control kinds of the device-method views.
#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/ui/ControlKinds.h"

namespace methods {

// Registers "RX38T906_4_02.ctlMethodAnalysis" and its control kind. Registering again replaces the earlier
// entries.
void RegisterMethodViews(platform::com::ClassRegistry& classes, platform::ui::KindRegistry& kinds);

} // namespace methods
