// Registration of the parameter site, parameter control and parameter help with the kinds and class
// registries.
#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/ui/ControlKinds.h"

namespace platform::controls {

// Registers the kinds "ctlParameter", "ctlParamSite" and "ctlParamHelp" with their design keys (for the
// loader, the lint and run-time Controls.Add) and their classes under the component's ProgID prefix.
// Registering again replaces the earlier entries.
void RegisterParameterControls(platform::ui::KindRegistry& kinds, platform::com::ClassRegistry& classes);

} // namespace platform::controls
