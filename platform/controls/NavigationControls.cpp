#include "platform/controls/NavigationControls.h"

#include "platform/controls/ArchiveCurve.h"
#include "platform/controls/ArchiveObject.h"
#include "platform/controls/Scale.h"
#include "platform/controls/ctlDTMArchive.h"
#include "platform/controls/ctlHeadline.h"
#include "platform/controls/ctlNavigation.h"

namespace platform::controls {

void RegisterNavigationControls(ui::KindRegistry& kinds, com::ClassRegistry& classes) {
    com::ClassRegistry* registry = &classes;
    kinds.Register(ui::UserControlKind(
        "ctlNavigation",
        [registry] {
            auto navigation = std::make_shared<ctlNavigation>();
            navigation->SetClassRegistry(registry);
            return navigation;
        },
        ctlNavigation::DesignKeys()));
    kinds.Register(ui::UserControlKind(
        "ctlHeadline", [] { return std::make_shared<ctlHeadline>(); },
        ctlHeadline::DesignKeys("stdheadline_")));
    kinds.Register(ui::UserControlKind(
        "ctlDTMArchive", [] { return std::make_shared<ctlDTMArchive>(); }, ctlDTMArchive::DesignKeys(),
        ArchiveControlProgId));
    kinds.Register(ui::UserControlKind("Scale", [] { return std::make_shared<Scale>(); }, {}));

    classes.RegisterProgId(ArchiveControlProgId, [] { return std::make_shared<ctlDTMArchive>(); });
    classes.RegisterProgId(ArchiveCurveProgId, [] { return std::make_shared<ArchiveCurve>(); });
    classes.RegisterProgId(ArchiveObjectProgId, [] { return std::make_shared<ArchiveObject>(); });
}

} // namespace platform::controls
