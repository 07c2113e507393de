// ctlInput: the transducer input page, tag and static revision of the flow transducer block.
#pragma once

#include "views/config/ConfigPagesA.h"

namespace views {

// Always transducer block 1, whatever index a host might give.
class ctlInput : public clsFixedParameterPage {
public:
    static constexpr const char* ClassNameText = "ctlInput";

    ctlInput();
};

} // namespace views
