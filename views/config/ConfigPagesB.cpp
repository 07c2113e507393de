#include "views/config/ConfigPagesB.h"

#include "views/config/ctlAddress.h"
#include "views/config/ctlReset.h"

namespace views {

void RegisterConfigPagesB(platform::com::ClassRegistry& classes, platform::ui::KindRegistry& kinds) {
    RegisterResetView(classes, kinds);
    RegisterAddressView(classes, kinds);
}

} // namespace views
