// OnlineViewsA: registration of the archive, about and no-more-windows views.
#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/ui/ControlKinds.h"

namespace views {

// Registers the classes "RX38T906_4_02.ctlArchive", "RX38T906_4_02.ctlAbout" and
// "RX38T906_4_02.ctlNoMoreWindows" and their control kinds. Registering again replaces the earlier
// entries.
void RegisterOnlineViewsA(platform::com::ClassRegistry& classes, platform::ui::KindRegistry& kinds);

} // namespace views
