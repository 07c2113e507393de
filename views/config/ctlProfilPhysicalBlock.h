// ctlProfilPhysicalBlock: the profile page of the physical block.
#pragma once

#include "views/config/ConfigPagesA.h"

#include <string>

namespace views {

// The physical block has no block number: no row is bound to BlockIndex and none is exempt from widening.
class ctlProfilPhysicalBlock : public clsProfileBlockPage {
public:
    static constexpr const char* ClassNameText = "ctlProfilPhysicalBlock";

    ctlProfilPhysicalBlock();
};

} // namespace views
