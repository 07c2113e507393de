#include "views/online/OnlineViewsA.h"

#include "views/online/ctlAbout.h"
#include "views/online/ctlArchive.h"
#include "views/online/ctlNoMoreWindows.h"

#include <functional>
#include <memory>
#include <string>

namespace views {

namespace com = platform::com;
namespace ui = platform::ui;

namespace {

template <class View> void RegisterView(com::ClassRegistry& classes, ui::KindRegistry& kinds) {
    const std::string name = View::ClassNameText;
    const std::function<ui::UserControlPtr()> factory = [] { return std::make_shared<View>(); };
    kinds.Register(ui::UserControlKind(name, factory, {}, std::string(com::ProgIdPrefix) + name));
    classes.Register(name, [] { return std::make_shared<View>(); });
}

} // namespace

void RegisterOnlineViewsA(com::ClassRegistry& classes, ui::KindRegistry& kinds) {
    RegisterView<ctlArchive>(classes, kinds);
    RegisterView<ctlAbout>(classes, kinds);
    RegisterView<ctlNoMoreWindows>(classes, kinds);
}

} // namespace views
