#include "views/framework/BarControls.h"

#include "platform/controls/Scale.h"
#include "views/framework/ctlBar.h"
#include "views/framework/ctlScrollPane.h"

#include <memory>
#include <string>

namespace views {

namespace ui = platform::ui;
namespace com = platform::com;

void RegisterBarControls(com::ClassRegistry& classes, ui::KindRegistry& kinds) {
    if (kinds.Find("Scale") == nullptr) {
        kinds.Register(
            ui::UserControlKind("Scale", [] { return std::make_shared<platform::controls::Scale>(); }, {}));
    }
    const ui::KindRegistry* scaleKinds = &kinds;
    auto makeBar = [scaleKinds] { return std::make_shared<ctlBar>(*scaleKinds); };
    auto makePane = [] { return std::make_shared<ctlScrollPane>(); };

    const std::string prefix(com::ProgIdPrefix);
    kinds.Register(
        ui::UserControlKind(ctlBar::ClassName, makeBar, ctlBar::DesignKeys(), prefix + ctlBar::ClassName));
    kinds.Register(ui::UserControlKind(ctlScrollPane::ClassName, makePane, ctlScrollPane::DesignKeys(),
                                       prefix + ctlScrollPane::ClassName));
    classes.Register(ctlBar::ClassName, makeBar);
    classes.Register(ctlScrollPane::ClassName, makePane);
}

} // namespace views
