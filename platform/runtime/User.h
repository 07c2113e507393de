// User: the rights of the frame's current user.
#pragma once

#include <cstdint>

namespace platform::runtime {

// FDT user levels: 1 observer, 2 operator, 3 maintenance, 4 planning engineer, 5 administrator, 6 OEM.
class User {
public:
    // The frame sets it (IDtm_Config); the lowest level until then, so nothing is allowed by accident.
    int32_t UserLevel = 1;
};

} // namespace platform::runtime
