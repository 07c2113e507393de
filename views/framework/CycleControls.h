// RegisterCycleControls: the kinds and classes of the cyclic-refresh, read/write and status-strip controls.
#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/ui/ControlKinds.h"

#include <string_view>

namespace views {

// Registers the kinds "ctlCycle", "ctlReadWrite" and "ctlStatus" with their design keys and the classes
// "RX38T906_4_02." + each name. Registering again replaces the earlier entries.
void RegisterCycleControls(platform::com::ClassRegistry& classes, platform::ui::KindRegistry& kinds);

// The embedded design of a helper control; raises errDesign when the program embeds none, so a control
// never comes up without its children.
std::string_view HelperControlDesign(std::string_view className);

} // namespace views
