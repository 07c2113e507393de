// DeviceConstants: the device-description settings of the flowmeter that the tables declare and the simulated
// device answers with; one place so that the model and the device image cannot drift apart.
#pragma once

#include <cstdint>
#include <string_view>

namespace blocks::tables {

// PROFIBUS manufacturer id in PHYS/DEVICE_MAN_ID. The element is added with the provisional value and then
// given the final one, so only DeviceManId is ever visible.
constexpr int16_t DeviceManIdProvisional = 0;
constexpr int16_t DeviceManId = 0x01D3;

// Identification number of the device software in PHYS/MANU/SOFTWARE_ID_NUM: ten digits, then six blanks
// to the element's 16 characters.
constexpr std::string_view SoftwareIdNumDigits = "3064518297";
constexpr int32_t SoftwareIdNumLength = 16;

// Fixed identity texts of the physical block (the device answers the same).
constexpr std::string_view HardwareRevision = "4806152937_A";
constexpr std::string_view DeviceDescriptor = "Z470 Qx7 Tarvo3-PA";
constexpr std::string_view DeviceMessage = "Vorelt Variable Area Flow Meter ";
constexpr std::string_view DeviceCertification = "none";

// Diagnosis masks of the physical block as hex text.
constexpr std::string_view DiagnosisMaskHex = "31B80080";
constexpr std::string_view DiagnosisMaskExtensionHex = "7F0F03000000";

} // namespace blocks::tables
