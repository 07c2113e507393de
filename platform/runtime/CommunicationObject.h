// CommunicationObject: the instance's communication settings and the identity the connected device reported.
#pragma once

#include "platform/com/Variant.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform::runtime {

// After every connection the communication manager reads the device's identity (the physical block's
// manufacturer id and device id elements) into ManufacturerId and DeviceId and raises
// ConnectionIsValidated. A handler that sets the flag to true stops the connection: the manager
// disconnects, the waiting requests end with a communication error, and OpenConnection answers non-zero
// until the channel is set again or the manager is reset.
class CommunicationObject {
public:
    // Settings the facade makes once at construction; stored only.
    bool BooleanOption() const { return m_BooleanOption; }
    void BooleanOption(bool value) { m_BooleanOption = value; }
    int32_t NumericOption() const { return m_NumericOption; }
    void NumericOption(int32_t value) { m_NumericOption = value; }

    // The decoded device value of the manufacturer id element; Empty when the identity could not be read
    // (no such element, a failed read) or before the first connection.
    platform::com::Variant ManufacturerId() const { return m_ManufacturerId; }
    // The device id as text, untrimmed; empty when unknown.
    std::string DeviceId() const { return m_DeviceId; }

    // The element paths the identity is read from.
    std::string ManufacturerIdPath = "PHYS/DEVICE_MAN_ID";
    std::string DeviceIdPath = "PHYS/DEVICE_ID";

    // The event. One handler (the facade's identity check); a new one replaces the old.
    using ConnectionIsValidatedHandler = std::function<void(bool& stop)>;
    void OnConnectionIsValidated(ConnectionIsValidatedHandler handler) { m_Handler = std::move(handler); }

    // Called by the communication manager: stores the identity and raises the event. The flag starts
    // false; it stays false without a handler. The handler's failure propagates to the caller.
    void ConnectionIsValidated(platform::com::Variant manufacturerId, std::string deviceId, bool& stop) {
        m_ManufacturerId = std::move(manufacturerId);
        m_DeviceId = std::move(deviceId);
        if (m_Handler) {
            m_Handler(stop);
        }
    }

private:
    bool m_BooleanOption = false;
    int32_t m_NumericOption = 0;
    platform::com::Variant m_ManufacturerId;
    std::string m_DeviceId;
    ConnectionIsValidatedHandler m_Handler;
};

} // namespace platform::runtime
