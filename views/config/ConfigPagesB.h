// ConfigPagesB: the registration of the device command page and the bus address page.
#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/ui/ControlKinds.h"

namespace views {

// Registers "RX38T906_4_02.ctlReset" and "RX38T906_4_02.ctlAddress" with their control kinds. Registering
// again replaces the earlier entries.
void RegisterConfigPagesB(platform::com::ClassRegistry& classes, platform::ui::KindRegistry& kinds);

} // namespace views
