#include "platform/controls/ParameterControls.h"

#include "platform/controls/ctlParamHelp.h"
#include "platform/controls/ctlParamSite.h"
#include "platform/controls/ctlParameter.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::controls {

namespace ui = platform::ui;
using ui::DesignKey;
using ui::PropType;

namespace {

template <class T>
void RegisterOne(ui::KindRegistry& kinds, com::ClassRegistry& classes, const std::string& name,
                 std::vector<ui::PropertySpec> designKeys) {
    const std::function<ui::UserControlPtr()> factory = [] { return std::make_shared<T>(); };
    kinds.Register(
        ui::UserControlKind(name, factory, std::move(designKeys), std::string(com::ProgIdPrefix) + name));
    classes.Register(name, [] { return std::make_shared<T>(); });
}

} // namespace

void RegisterParameterControls(ui::KindRegistry& kinds, com::ClassRegistry& classes) {
    RegisterOne<ctlParameter>(
        kinds, classes, "ctlParameter",
        {DesignKey("parametertag", PropType::String), DesignKey("labeltext", PropType::String),
         DesignKey("labelwidth", PropType::Long), DesignKey("unitwidth", PropType::Long),
         DesignKey("unittext", PropType::String),
         DesignKey("controltype", PropType::Integer,
                   {pctSingleValue, pctValueList, pctBitList, pctDeviceCommand}),
         DesignKey("labelstyle", PropType::Integer), DesignKey("valueformat", PropType::String),
         DesignKey("valueuppercase", PropType::Boolean), DesignKey("valueforecolor", PropType::Color),
         DesignKey("statusicon", PropType::Boolean), DesignKey("locked", PropType::Boolean)});
    RegisterOne<ctlParamSite>(kinds, classes, "ctlParamSite", {});
    RegisterOne<ctlParamHelp>(kinds, classes, "ctlParamHelp", {DesignKey("autoposition", PropType::Long)});
}

} // namespace platform::controls
