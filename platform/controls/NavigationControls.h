// RegisterNavigationControls: the kinds and classes of the navigation, headline, archive and scale controls.
#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/ui/ControlKinds.h"

namespace platform::controls {

// The ProgIDs of the archive library's classes that the system creates itself.
inline constexpr const char* ArchiveControlProgId = "NelvoDTMArchive.ctlDTMArchive";
inline constexpr const char* ArchiveCurveProgId = "NelvoDTMArchive.ArchiveCurve";
inline constexpr const char* ArchiveObjectProgId = "NelvoDTMArchive.ArchiveObject";

// Registers the kinds ctlNavigation, ctlHeadline, ctlDTMArchive and Scale with their design keys, and
// the archive control, curve and archive object by ProgID. Navigation controls made through `kinds`
// create their hosted views through `classes`, which must outlive them.
void RegisterNavigationControls(ui::KindRegistry& kinds, com::ClassRegistry& classes);

} // namespace platform::controls
