// DataModel_P3_DeviceDir: the device directory and the physical block tables with their change handlers.
#pragma once

#include <cstdint>
#include <memory>

namespace datamodel {
class clsDataElement;
}
namespace platform::runtime {
class DTMContext;
class Parameters;
} // namespace platform::runtime

namespace blocks::tables {

// Adds the 17 elements of the device directory ("DEVICE_DIR/", slot 1); none of them takes part in the
// upload or download of the data set. Errors of the container pass to the caller.
void CreateDeviceDirParameters(platform::runtime::Parameters& parameters);

// Adds the physical block's directory entry (its values 0, 16, 54) and its 45 elements ("PHYS/").
// DEVICE_ID's initial value is the device type name of the runtime's device information at this moment.
void CreatePBParameters(int16_t blockNumber, platform::runtime::DTMContext& context);

// Change handlers of the two blocks: the directory and the physical block need no dependent updates.
void DeviceDirParameterChanged(const std::shared_ptr<datamodel::clsDataElement>& element,
                               platform::runtime::Parameters& parameters);
void PBParameterChanged(const std::shared_ptr<datamodel::clsDataElement>& element,
                        platform::runtime::Parameters& parameters);

} // namespace blocks::tables
