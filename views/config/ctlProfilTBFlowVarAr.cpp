#include "views/config/ctlProfilTBFlowVarAr.h"

namespace views {

ctlProfilTBFlowVarAr::ctlProfilTBFlowVarAr()
    : clsProfileBlockPage(ClassNameText, "TRANS/%d/FlowVarAr/BlockIndex") {}

} // namespace views
