// ctlProfilTBFlowVarAr: the profile page of the flow transducer block.
#pragma once

#include "views/config/ConfigPagesA.h"

namespace views {

// The block view sets BlockIndex to 1 (the model's only transducer block) before Init.
class ctlProfilTBFlowVarAr : public clsProfileBlockPage {
public:
    static constexpr const char* ClassNameText = "ctlProfilTBFlowVarAr";

    ctlProfilTBFlowVarAr();
};

} // namespace views
