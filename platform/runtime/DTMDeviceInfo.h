// DTMDeviceInfo: identity texts of the device type the instance serves.
#pragma once

#include <string>

namespace platform::runtime {

class DTMDeviceInfo {
public:
    std::string DeviceTypeName;
};

} // namespace platform::runtime
