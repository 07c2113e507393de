// DTMMainClasses: the registration of the DTM class with the class registry.
#pragma once

namespace platform::com {
class ClassRegistry;
}

namespace dtm {

// Registers "RX38T906_4_02.DTMMain" (DTMMain::Create). Hosts call it once at start-up; tests on their own
// registry.
void RegisterDTMMainClasses(platform::com::ClassRegistry& registry);

} // namespace dtm
