#include "views/config/ctlInput.h"

namespace views {

ctlInput::ctlInput() : clsFixedParameterPage(ClassNameText) {}

} // namespace views
