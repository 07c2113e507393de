#include "views/framework/FrameworkViews.h"

#include "views/framework/BarControls.h"
#include "views/framework/CycleControls.h"
#include "views/framework/ctlNavigation.h"
#include "views/framework/ctlProfilViewDyn.h"
#include "views/framework/ctlSeparator.h"
#include "views/framework/ctl_TR_Monitor.h"

#include <functional>
#include <memory>
#include <string>

namespace views {

namespace com = platform::com;
namespace ui = platform::ui;

void RegisterViewBaseClasses(com::ClassRegistry& classes, ui::KindRegistry& kinds) {
    const std::string name = ctlSeparator::ClassNameText;
    const std::function<ui::UserControlPtr()> factory = [] { return std::make_shared<ctlSeparator>(); };
    kinds.Register(ui::UserControlKind(name, factory, {ui::DesignKey("Title", ui::PropType::String)},
                                       std::string(com::ProgIdPrefix) + name));
    classes.Register(name, [] { return std::make_shared<ctlSeparator>(); });
}

void RegisterFrameworkViews(com::ClassRegistry& classes, ui::KindRegistry& kinds) {
    RegisterViewBaseClasses(classes, kinds);
    RegisterCycleControls(classes, kinds);
    RegisterBarControls(classes, kinds);
    RegisterNavigationView(classes, kinds);
    RegisterBlockView(classes, kinds);
    RegisterMonitorView(classes, kinds);
}

} // namespace views
