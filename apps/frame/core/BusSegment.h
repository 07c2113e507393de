// BusSegment: the PROFIBUS PA segment behind the frame's channel, holding the simulated devices by bus
// address.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "apps/devsim/SimulatedDevice.h"

namespace frame {

// A device answers at the address it holds now, so an address change (PHYS/FACTORY_RESET 2712, or a test's
// SetBusAddress) moves it on the segment without telling the segment. Two devices at one address garble each
// other's answers on a real bus; here neither answers, so the master times out.
class BusSegment {
public:
    void Attach(std::shared_ptr<devsim::SimulatedDevice> device);
    void Detach(const std::shared_ptr<devsim::SimulatedDevice>& device);
    // The one device that answers at the address, or nullptr.
    std::shared_ptr<devsim::SimulatedDevice> DeviceAt(uint8_t busAddress) const;
    const std::vector<std::shared_ptr<devsim::SimulatedDevice>>& Devices() const { return m_Devices; }

private:
    std::vector<std::shared_ptr<devsim::SimulatedDevice>> m_Devices;
};

} // namespace frame
