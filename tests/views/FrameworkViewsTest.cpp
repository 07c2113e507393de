// The framework's registration makes every framework view and control creatable by its ProgID.
#include "views/framework/FrameworkViews.h"

#include "platform/com/ClassRegistry.h"
#include "platform/controls/NavigationControls.h"
#include "platform/controls/ParameterControls.h"
#include "platform/ui/ControlKinds.h"

#include <gtest/gtest.h>

namespace views {
namespace {

TEST(FrameworkViews, EveryViewAndControlIsRegisteredByProgId) {
    platform::com::ClassRegistry classes;
    auto kinds = platform::ui::KindRegistry::WithBuiltins();
    platform::controls::RegisterParameterControls(kinds, classes);
    platform::controls::RegisterNavigationControls(kinds, classes);
    RegisterFrameworkViews(classes, kinds);
    for (const char* name : {"ctlSeparator", "ctlCycle", "ctlReadWrite", "ctlStatus", "ctlBar", "ctlScrollPane",
                             "ctlNavigation", "ctlProfilViewDyn", "ctl_TR_Monitor"}) {
        EXPECT_TRUE(classes.IsRegistered(std::string(platform::com::ProgIdPrefix) + name)) << name;
    }
}

} // namespace
} // namespace views
