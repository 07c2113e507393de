#include "views/config/ctlProfilFunctionBlockTOT.h"

namespace views {

ctlProfilFunctionBlockTOT::ctlProfilFunctionBlockTOT()
    : clsProfileBlockPage(ClassNameText, "FUNC/%d/TOT/BlockIndex") {}

} // namespace views
