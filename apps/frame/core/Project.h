// Project: the frame's project file (each instance's system tag, class and property bag) and the device
// file beside it that keeps the simulated device's memory between runs.
#pragma once

#include "platform/com/PropertyBag.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace devsim {
class SimulatedDevice;
}

namespace frame {

// One DTM instance of the project.
struct ProjectInstance {
    std::string SystemTag;
    std::string ProgId;
    platform::com::PropertyBag Bag;
};

// The project file, XML:
//   <?xml version="1.0" encoding="UTF-8"?>
//   <DtmFrameProject version="1">
//     <Instance systemTag="FT-101" progId="RX38T906_4_02.DTMMain">
//       <PropertyBag version="1"> ... </PropertyBag>     (the form of platform/xml/PropertyBagXml.h)
//     </Instance>
//   </DtmFrameProject>
// Load refuses a file that does not parse, holds a DTD, has another root or version, an instance without a
// system tag or class, two instances with one tag, or a bag that does not load; the message says what
// and where. Save writes a temporary file in the same folder and renames it over the old one, so a failed
// save leaves the previous project whole.
class Project {
public:
    std::vector<ProjectInstance> Instances;

    ProjectInstance* Find(const std::string& systemTag);

    // False with *error set (the project is then unchanged).
    bool Load(const std::string& path, std::string* error);
    bool Save(const std::string& path, std::string* error) const;

    std::string ToXml() const; // raises when a bag cannot be stored
    bool FromXml(const std::string& xml, std::string* error);
};

// The device file beside a project: PROJECT + ".device". It holds every memory entry of the simulated
// device by name, and its bus address:
//   <SimulatedDeviceMemory version="1" busAddress="126">
//     <Entry name="PHYS/TAG_DESC" data="4654..."/>
//   </SimulatedDeviceMemory>
std::string DeviceFilePath(const std::string& projectPath);

// Writes the device's memory (temporary file and rename). False with *error on failure.
bool SaveDeviceMemory(devsim::SimulatedDevice& device, const std::string& path, std::string* error);
// Reads a device file into the device. Every entry is checked against the device's image (known name,
// right length, hex data) before anything is set, so a damaged file changes nothing. False with *error.
bool LoadDeviceMemory(devsim::SimulatedDevice& device, const std::string& path, std::string* error);

} // namespace frame
