// ctlInputLimits: the input limits page, units and limits of mass flow and volume flow.
#pragma once

#include "views/config/ConfigPagesA.h"

namespace views {

// The limit rows show the unit of their element in their unit column.
class ctlInputLimits : public clsFixedParameterPage {
public:
    static constexpr const char* ClassNameText = "ctlInputLimits";

    ctlInputLimits();
};

} // namespace views
