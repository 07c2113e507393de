#include "methods/MethodViews.h"

#include "methods/ctlMethodAnalysis.h"

#include <functional>
#include <memory>
#include <string>

namespace methods {

namespace com = platform::com;
namespace ui = platform::ui;

void RegisterMethodViews(com::ClassRegistry& classes, ui::KindRegistry& kinds) {
    const std::string name = ctlMethodAnalysis::ClassNameText;
    const std::function<ui::UserControlPtr()> factory = [] { return std::make_shared<ctlMethodAnalysis>(); };
    kinds.Register(ui::UserControlKind(name, factory, {}, std::string(com::ProgIdPrefix) + name));
    classes.Register(name, [] { return std::make_shared<ctlMethodAnalysis>(); });
}

} // namespace methods
