// SimulatedDevice: a DPV1 slave that behaves like the Tarvo3-PA flowmeter: its memory from a device image,
// flow dynamics on a clock, device commands, switchable faults and request counters for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "apps/devsim/DeviceImage.h"
#include "apps/devsim/Dpv1Pdu.h"

namespace devsim {

// Faults to switch on; each counted fault is used up answer by answer.
struct DeviceFaults {
    int busyAnswers = 0;        // the next n reads and writes are answered resource busy (0xC2)
    int noAnswers = 0;          // the next n requests of any kind get no answer at all
    bool abortNext = false;     // the next request is answered by an abort of its connection
    bool otherIdentity = false; // DEVICE_MAN_ID and DEVICE_ID report another device (while set)
    int shortAnswers = 0;       // the next n read answers lack their last data byte
};

// The identity the device reports while DeviceFaults::otherIdentity is set.
constexpr uint16_t OtherManufacturerId = 0x002A;
constexpr std::string_view OtherDeviceId = "Other Device";

// One request as the device received it.
struct ReceivedRequest {
    int64_t timeMs = 0;
    uint8_t function =
        0; // dpv1fnInitiate, dpv1fnRead, dpv1fnWrite, dpv1fnAbort; 0 for an undecodable telegram
    uint8_t slot = 0;
    uint8_t index = 0;
    bool answered = true;
};

// Block modes of the profile.
enum BlockMode : uint8_t { modeAuto = 0x08, modeManual = 0x10, modeOutOfService = 0x80 };

// Status bytes the device gives its measured values.
enum StatusByte : uint8_t { statusGood = 0x80, statusBadOutOfService = 0x1C };

// Diagnosis bits of PHYS/DIAGNOSIS (byte 1) that the device commands set for a while.
constexpr uint8_t diaWarmStart = 0x08;
constexpr uint8_t diaColdStart = 0x10;
// How long the restart bits stay set.
constexpr int64_t RestartIndicationMs = 10000;

// The write-locking values of PHYS/WRITE_LOCKING.
constexpr uint16_t WriteLockingLocked = 0;
constexpr uint16_t WriteLockingExtended = 52417;

// The default bus address of a PA device, and the one FACTORY_RESET 2712 goes back to.
constexpr uint8_t DefaultBusAddress = 126;

// The simulated volume flow in m3/h: mean + amplitude * sin(2 pi t / period). Amplitude 0 gives a constant
// flow, so a test can predict a totalizer exactly.
struct FlowProfile {
    double meanM3h = 0.2;
    double amplitudeM3h = 0.1;
    double periodMs = 60000.0;
};

// The device serves one request at a time on connections the master numbers. A request on a connection that
// was never initiated (or was aborted or dropped) gets no answer, as a slave does on a closed service access
// point. Every answer brings the dynamic values up to the clock's time first.
//
// Bad input: an undecodable telegram is answered with the negative response "invalid parameter" (0xB8) when
// its function number is a read, write or initiate, and not at all otherwise; nothing a master sends can make
// the device read or write outside its memory.
class SimulatedDevice {
public:
    using Clock = std::function<int64_t()>;

    // Throws std::runtime_error when the image lacks a parameter the firmware drives.
    SimulatedDevice(DeviceImage image, uint8_t busAddress = DefaultBusAddress, Clock clockMs = {});
    // The device with the image file of the installation folder.
    static std::shared_ptr<SimulatedDevice> Create(uint8_t busAddress = DefaultBusAddress,
                                                   Clock clockMs = {});

    uint8_t BusAddress() const { return m_BusAddress; }
    void SetBusAddress(uint8_t address) { m_BusAddress = address; }
    void SetClock(Clock clockMs);
    // The largest data block the device offers a connection at initiate (240 unless set).
    void SetMaxLenDataUnit(uint8_t length) { m_MaxLenDataUnit = length; }

    // One service. nullopt: the device gives no answer.
    std::optional<Dpv1Response> Handle(uint32_t connection, const Dpv1Request& request);
    // The same on telegram bytes.
    std::optional<std::vector<uint8_t>> HandlePdu(uint32_t connection, std::span<const uint8_t> pdu);

    // Faults.
    DeviceFaults& Faults() { return m_Faults; }
    // Answers the next `count` requests (reads and writes) to the address with the error; count < 0 until
    // cleared.
    void InjectError(ImageAddress address, Dpv1Error error, int count = 1);
    void ClearInjectedErrors() { m_InjectedErrors.clear(); }
    // Loses every connection at once, without a word to the master.
    void DropConnections() { m_Connections.clear(); }
    bool IsConnected(uint32_t connection) const { return m_Connections.contains(connection); }
    std::size_t ConnectionCount() const { return m_Connections.size(); }

    // Counters of the requests received (answered or not, whatever the answer).
    int RequestCount() const { return static_cast<int>(m_Log.size()); }
    int ReadCount(ImageAddress address) const;
    int WriteCount(ImageAddress address) const;
    int CountOf(uint8_t function) const;
    const std::vector<ReceivedRequest>& RequestLog() const { return m_Log; }
    void ResetCounters() { m_Log.clear(); }

    // Memory, with the dynamic values brought up to the clock's time. Throws std::out_of_range for an
    // address or a name the image does not have.
    std::vector<uint8_t> Memory(ImageAddress address);
    std::vector<uint8_t> Memory(std::string_view name);
    // Sets memory bytes directly, past every access rule (a test's way to prepare a state). The byte count
    // must be the entry's length (std::invalid_argument otherwise).
    void SetMemory(std::string_view name, std::vector<uint8_t> bytes);
    const DeviceImage& Image() const { return m_Image; }

    // Dynamics.
    void SetFlowProfile(FlowProfile profile);
    double VolumeFlowAt(int64_t timeMs) const;
    // Brings the dynamic values up to the clock's time.
    void Update();

private:
    struct Block {
        uint8_t slot;
        ImageAddress targetMode;
        ImageAddress modeBlock;
    };
    enum class Command { None, Restore, WarmStart, AddressReset };

    int64_t Now() const;
    ImageAddress AddressOf(std::string_view name) const;
    std::vector<uint8_t>& Bytes(ImageAddress address) { return m_Memory.at(address); }
    uint8_t GetU8(ImageAddress address, std::size_t offset = 0);
    uint16_t GetU16(ImageAddress address, std::size_t offset = 0);
    float GetFloat(ImageAddress address, std::size_t offset = 0);
    void PutU8(ImageAddress address, uint8_t value, std::size_t offset = 0);
    void PutU16(ImageAddress address, uint16_t value, std::size_t offset = 0);
    void PutFloat(ImageAddress address, float value, std::size_t offset = 0);

    void Restart(int64_t now, uint8_t diagnosisBit, bool restoreImage);
    void ApplyTargetModes();
    uint8_t ActualMode(const Block& block);
    std::optional<Dpv1Error> ConsumeInjectedError(ImageAddress address);
    Dpv1Response Read(const Dpv1ReadRequest& read);
    Dpv1Response Write(const Dpv1WriteRequest& write);
    // Checks a write's value and runs its effect; an error refuses the write.
    std::optional<uint8_t> ApplyWrite(ImageAddress address, const std::vector<uint8_t>& data);
    double VolumeIntegral(int64_t fromMs, int64_t toMs) const; // m3
    double DensityKgPerM3();
    void UpdateTotalizer(std::size_t block, double volumeM3);

    DeviceImage m_Image;
    std::map<ImageAddress, std::vector<uint8_t>> m_Memory;
    uint8_t m_BusAddress;
    uint8_t m_MaxLenDataUnit = static_cast<uint8_t>(dpv1MaxDataLength);
    Clock m_Clock;
    DeviceFaults m_Faults;
    struct Injected {
        Dpv1Error error;
        int count;
    };
    std::map<ImageAddress, Injected> m_InjectedErrors;
    std::set<uint32_t> m_Connections;
    std::vector<ReceivedRequest> m_Log;
    FlowProfile m_Flow;
    int64_t m_LastUpdateMs = 0;
    int64_t m_RestartIndicationSinceMs = -1;
    Command m_PendingCommand = Command::None;
    double m_Totals[2] = {0.0, 0.0}; // blocks 2 and 3, in their totalizer unit, kept in double precision

    // Addresses of the parameters the firmware drives, found by name in the image.
    std::vector<Block> m_Blocks; // physical, transducer, AI, totalizer 2, totalizer 3
    ImageAddress m_WriteLocking, m_FactoryReset, m_Diagnosis, m_ManId, m_DeviceId;
    ImageAddress m_VolumeFlow, m_MassFlow, m_Density;
    ImageAddress m_AiOut, m_AiPvScale, m_AiOutScale, m_AiChannel, m_AiSimulate;
    ImageAddress m_Total[2], m_SetTot[2], m_ModeTot[2], m_PresetTot[2], m_TotChannel[2];
};

} // namespace devsim
