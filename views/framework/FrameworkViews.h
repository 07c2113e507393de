// Registration of the view framework's classes with the class and kind registries.
#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/ui/ControlKinds.h"

namespace views {

// Registers every creatable class of the view framework ("RX38T906_4_02." + class name) and its control
// kind (for designs and run-time Controls.Add): the separator, the cyclic-refresh, read/write and status
// controls, the bar graph and the scrolling pane. Registering again replaces the earlier entries.
void RegisterFrameworkViews(platform::com::ClassRegistry& classes, platform::ui::KindRegistry& kinds);

// The framework's own views (the separator); part of RegisterFrameworkViews.
void RegisterViewBaseClasses(platform::com::ClassRegistry& classes, platform::ui::KindRegistry& kinds);

} // namespace views
