#include "views/config/ctlInputLimits.h"

namespace views {

ctlInputLimits::ctlInputLimits() : clsFixedParameterPage(ClassNameText) {}

} // namespace views
