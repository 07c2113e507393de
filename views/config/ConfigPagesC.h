// ConfigPagesC: registration of the channel assignment view.
#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/ui/ControlKinds.h"

namespace views {

// Registers the class "RX38T906_4_02.ctlChannelAssign" and its control kind. Registering again replaces
// the earlier entries.
void RegisterConfigPagesC(platform::com::ClassRegistry& classes, platform::ui::KindRegistry& kinds);

} // namespace views
