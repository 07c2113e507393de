#include "views/config/ConfigPagesC.h"

#include "views/config/ctlChannelAssign.h"

#include <functional>
#include <memory>
#include <string>

namespace views {

namespace com = platform::com;
namespace ui = platform::ui;

void RegisterConfigPagesC(com::ClassRegistry& classes, ui::KindRegistry& kinds) {
    const std::string name = ctlChannelAssign::ClassNameText;
    const std::function<ui::UserControlPtr()> factory = [] { return std::make_shared<ctlChannelAssign>(); };
    kinds.Register(ui::UserControlKind(name, factory, {}, std::string(com::ProgIdPrefix) + name));
    classes.Register(name, [] { return std::make_shared<ctlChannelAssign>(); });
}

} // namespace views
