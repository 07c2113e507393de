#include "views/framework/CycleControls.h"

#include "platform/com/ComError.h"
#include "platform/ui/EmbeddedDesigns.h"
#include "platform/ui/ViewDesign.h"
#include "views/framework/ctlCycle.h"
#include "views/framework/ctlReadWrite.h"
#include "views/framework/ctlStatus.h"

#include <memory>
#include <string>

namespace views {

namespace {

template <class T>
void RegisterOne(platform::com::ClassRegistry& classes, platform::ui::KindRegistry& kinds,
                 const char* className, std::vector<platform::ui::PropertySpec> designKeys) {
    kinds.Register(platform::ui::UserControlKind(
        className, [] { return std::make_shared<T>(); }, std::move(designKeys),
        std::string(platform::com::ProgIdPrefix) + className));
    classes.Register(className, [] { return std::make_shared<T>(); });
}

} // namespace

void RegisterCycleControls(platform::com::ClassRegistry& classes, platform::ui::KindRegistry& kinds) {
    RegisterOne<ctlCycle>(classes, kinds, "ctlCycle", ctlCycle::DesignKeys());
    RegisterOne<ctlReadWrite>(classes, kinds, "ctlReadWrite", ctlReadWrite::DesignKeys());
    RegisterOne<ctlStatus>(classes, kinds, "ctlStatus", ctlStatus::DesignKeys());
}

std::string_view HelperControlDesign(std::string_view className) {
    const auto design = platform::ui::EmbeddedDesign(className);
    if (!design) {
        throw platform::com::ComError(platform::ui::errDesign,
                                      "No design embedded for " + std::string(className), "LoadDesign");
    }
    return *design;
}

} // namespace views
