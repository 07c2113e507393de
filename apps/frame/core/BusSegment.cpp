#include "apps/frame/core/BusSegment.h"

#include <algorithm>

namespace frame {

void BusSegment::Attach(std::shared_ptr<devsim::SimulatedDevice> device) {
    if (device && std::find(m_Devices.begin(), m_Devices.end(), device) == m_Devices.end()) {
        m_Devices.push_back(std::move(device));
    }
}

void BusSegment::Detach(const std::shared_ptr<devsim::SimulatedDevice>& device) {
    m_Devices.erase(std::remove(m_Devices.begin(), m_Devices.end(), device), m_Devices.end());
}

std::shared_ptr<devsim::SimulatedDevice> BusSegment::DeviceAt(uint8_t busAddress) const {
    std::shared_ptr<devsim::SimulatedDevice> found;
    for (const auto& device : m_Devices) {
        if (device->BusAddress() == busAddress) {
            if (found) {
                return nullptr;
            }
            found = device;
        }
    }
    return found;
}

} // namespace frame
