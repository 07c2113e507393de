// ctlIdent: the identification page, operating unit texts and device data of the physical block.
#pragma once

#include "views/config/ConfigPagesA.h"

namespace views {

// The page's rows are fixed by its design; it adds nothing to the fixed-page behaviour.
class ctlIdent : public clsFixedParameterPage {
public:
    static constexpr const char* ClassNameText = "ctlIdent";

    ctlIdent();
};

} // namespace views
