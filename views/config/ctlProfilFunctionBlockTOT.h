// ctlProfilFunctionBlockTOT: the profile page of one totalizer function block.
#pragma once

#include "views/config/ConfigPagesA.h"

namespace views {

// The block view sets BlockIndex to the tab's block number (2 or 3) before Init.
class ctlProfilFunctionBlockTOT : public clsProfileBlockPage {
public:
    static constexpr const char* ClassNameText = "ctlProfilFunctionBlockTOT";

    ctlProfilFunctionBlockTOT();
};

} // namespace views
