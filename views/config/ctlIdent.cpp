#include "views/config/ctlIdent.h"

namespace views {

ctlIdent::ctlIdent() : clsFixedParameterPage(ClassNameText) {}

} // namespace views
