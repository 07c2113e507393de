#include "apps/devsim/SimulatedDevice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>

namespace devsim {

namespace {

constexpr uint16_t ChannelVolumeFlow = 273;
constexpr uint16_t ChannelMassFlow = 277;

constexpr uint16_t FactoryResetRestore = 1;
constexpr uint16_t FactoryResetWarmStart = 2506;
constexpr uint16_t FactoryResetAddress = 2712;

constexpr uint8_t SetTotTotalize = 0;
constexpr uint8_t SetTotReset = 1;
constexpr uint8_t SetTotPreset = 2;

constexpr uint8_t ModeTotBalanced = 0;
constexpr uint8_t ModeTotPositive = 1;

// Offsets inside the records the firmware drives.
constexpr std::size_t ModeBlkActual = 0;
constexpr std::size_t ModeBlkPermitted = 1;
constexpr std::size_t ValueStatusStatus = 4; // Value float, then the status byte
constexpr std::size_t ScaleUp = 0, ScaleLo = 4;
constexpr std::size_t SimulateStatus = 0, SimulateValue = 1, SimulateEnabled = 5;

Dpv1ErrorResponse Refuse(uint8_t function, uint8_t code) {
    return Dpv1ErrorResponse{.function = function, .error = {dpv1ErrorDecode, code, 0}};
}

} // namespace

SimulatedDevice::SimulatedDevice(DeviceImage image, uint8_t busAddress, Clock clockMs)
    : m_Image(std::move(image)), m_BusAddress(busAddress), m_Clock(std::move(clockMs)) {
    for (const auto& [address, entry] : m_Image.Entries()) {
        m_Memory.emplace(address, entry.initial);
    }
    auto block = [this](uint8_t slot, const std::string& prefix) {
        return Block{slot, AddressOf(prefix + "TARGET_MODE"), AddressOf(prefix + "MODE_BLK")};
    };
    m_Blocks = {block(0, "PHYS/"), block(4, "TRANS/1/FlowVarAr/"), block(1, "FUNC/1/AI/"),
                block(2, "FUNC/2/TOT/"), block(3, "FUNC/3/TOT/")};
    m_WriteLocking = AddressOf("PHYS/WRITE_LOCKING");
    m_FactoryReset = AddressOf("PHYS/FACTORY_RESET");
    m_Diagnosis = AddressOf("PHYS/DIAGNOSIS");
    m_ManId = AddressOf("PHYS/DEVICE_MAN_ID");
    m_DeviceId = AddressOf("PHYS/DEVICE_ID");
    m_VolumeFlow = AddressOf("TRANS/1/FlowVarAr/VOLUME_FLOW");
    m_MassFlow = AddressOf("TRANS/1/FlowVarAr/MASS_FLOW");
    m_Density = AddressOf("TRANS/1/FlowVarAr/MANU/DENSITY");
    m_AiOut = AddressOf("FUNC/1/AI/OUT");
    m_AiPvScale = AddressOf("FUNC/1/AI/PV_SCALE");
    m_AiOutScale = AddressOf("FUNC/1/AI/OUT_SCALE");
    m_AiChannel = AddressOf("FUNC/1/AI/CHANNEL");
    m_AiSimulate = AddressOf("FUNC/1/AI/SIMULATE");
    for (std::size_t i = 0; i < 2; ++i) {
        std::string prefix = "FUNC/" + std::to_string(i + 2) + "/TOT/";
        m_Total[i] = AddressOf(prefix + "TOTAL");
        m_SetTot[i] = AddressOf(prefix + "SET_TOT");
        m_ModeTot[i] = AddressOf(prefix + "MODE_TOT");
        m_PresetTot[i] = AddressOf(prefix + "PRESET_TOT");
        m_TotChannel[i] = AddressOf(prefix + "CHANNEL");
    }
    // Power-up: every block goes from its stored state to its target mode, the values start running.
    m_LastUpdateMs = Now();
    for (std::size_t i = 0; i < 2; ++i) {
        m_Totals[i] = GetFloat(m_Total[i]);
    }
    ApplyTargetModes();
    Update();
}

std::shared_ptr<SimulatedDevice> SimulatedDevice::Create(uint8_t busAddress, Clock clockMs) {
    return std::make_shared<SimulatedDevice>(DeviceImage::Load(DeviceImage::DefaultPath()), busAddress,
                                             std::move(clockMs));
}

void SimulatedDevice::SetClock(Clock clockMs) {
    m_Clock = std::move(clockMs);
    m_LastUpdateMs = Now();
}

int64_t SimulatedDevice::Now() const {
    return m_Clock ? m_Clock() : 0;
}

ImageAddress SimulatedDevice::AddressOf(std::string_view name) const {
    const ImageEntry* entry = m_Image.FindByName(name);
    if (entry == nullptr) {
        throw std::runtime_error("device image lacks " + std::string(name));
    }
    return {entry->slot, entry->index};
}

uint8_t SimulatedDevice::GetU8(ImageAddress address, std::size_t offset) {
    return Bytes(address).at(offset);
}

uint16_t SimulatedDevice::GetU16(ImageAddress address, std::size_t offset) {
    const auto& bytes = Bytes(address);
    return static_cast<uint16_t>((bytes.at(offset) << 8) | bytes.at(offset + 1));
}

float SimulatedDevice::GetFloat(ImageAddress address, std::size_t offset) {
    const auto& bytes = Bytes(address);
    uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        bits = (bits << 8) | bytes.at(offset + i);
    }
    return std::bit_cast<float>(bits);
}

void SimulatedDevice::PutU8(ImageAddress address, uint8_t value, std::size_t offset) {
    Bytes(address).at(offset) = value;
}

void SimulatedDevice::PutU16(ImageAddress address, uint16_t value, std::size_t offset) {
    auto& bytes = Bytes(address);
    bytes.at(offset) = static_cast<uint8_t>(value >> 8);
    bytes.at(offset + 1) = static_cast<uint8_t>(value & 0xFF);
}

void SimulatedDevice::PutFloat(ImageAddress address, float value, std::size_t offset) {
    auto& bytes = Bytes(address);
    uint32_t bits = std::bit_cast<uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) {
        bytes.at(offset + i) = static_cast<uint8_t>(bits >> (24 - 8 * i));
    }
}

void SimulatedDevice::InjectError(ImageAddress address, Dpv1Error error, int count) {
    m_InjectedErrors[address] = Injected{error, count};
}

std::optional<Dpv1Error> SimulatedDevice::ConsumeInjectedError(ImageAddress address) {
    auto found = m_InjectedErrors.find(address);
    if (found == m_InjectedErrors.end()) {
        return std::nullopt;
    }
    Dpv1Error error = found->second.error;
    if (found->second.count > 0 && --found->second.count == 0) {
        m_InjectedErrors.erase(found);
    }
    return error;
}

int SimulatedDevice::ReadCount(ImageAddress address) const {
    int count = 0;
    for (const auto& request : m_Log) {
        count +=
            request.function == dpv1fnRead && request.slot == address.slot && request.index == address.index;
    }
    return count;
}

int SimulatedDevice::WriteCount(ImageAddress address) const {
    int count = 0;
    for (const auto& request : m_Log) {
        count +=
            request.function == dpv1fnWrite && request.slot == address.slot && request.index == address.index;
    }
    return count;
}

int SimulatedDevice::CountOf(uint8_t function) const {
    int count = 0;
    for (const auto& request : m_Log) {
        count += request.function == function;
    }
    return count;
}

std::vector<uint8_t> SimulatedDevice::Memory(ImageAddress address) {
    Update();
    return m_Memory.at(address);
}

std::vector<uint8_t> SimulatedDevice::Memory(std::string_view name) {
    const ImageEntry* entry = m_Image.FindByName(name);
    if (entry == nullptr) {
        throw std::out_of_range("device image lacks " + std::string(name));
    }
    return Memory(ImageAddress{entry->slot, entry->index});
}

void SimulatedDevice::SetMemory(std::string_view name, std::vector<uint8_t> bytes) {
    const ImageEntry* entry = m_Image.FindByName(name);
    if (entry == nullptr) {
        throw std::out_of_range("device image lacks " + std::string(name));
    }
    if (bytes.size() != entry->initial.size()) {
        throw std::invalid_argument("wrong length for " + std::string(name));
    }
    Update();
    ImageAddress address{entry->slot, entry->index};
    m_Memory[address] = std::move(bytes);
    for (std::size_t i = 0; i < 2; ++i) {
        if (address == m_Total[i]) {
            m_Totals[i] = GetFloat(address);
        }
    }
    ApplyTargetModes();
}

void SimulatedDevice::SetFlowProfile(FlowProfile profile) {
    Update();
    m_Flow = profile;
}

double SimulatedDevice::VolumeFlowAt(int64_t timeMs) const {
    if (m_Flow.periodMs <= 0.0) {
        return m_Flow.meanM3h;
    }
    return m_Flow.meanM3h + m_Flow.amplitudeM3h * std::sin(2.0 * std::numbers::pi *
                                                           static_cast<double>(timeMs) / m_Flow.periodMs);
}

double SimulatedDevice::VolumeIntegral(int64_t fromMs, int64_t toMs) const {
    // The flow is in m3/h and the time in ms: the integral of mean + a sin(w t) over the interval, exactly,
    // so the totals do not depend on how often the master asks.
    double hours = static_cast<double>(toMs - fromMs) / 3600000.0;
    double integral = m_Flow.meanM3h * hours;
    if (m_Flow.periodMs > 0.0 && m_Flow.amplitudeM3h != 0.0) {
        double omega = 2.0 * std::numbers::pi / m_Flow.periodMs; // per ms
        double cosines =
            std::cos(omega * static_cast<double>(fromMs)) - std::cos(omega * static_cast<double>(toMs));
        integral += m_Flow.amplitudeM3h * cosines / omega / 3600000.0;
    }
    return integral;
}

double SimulatedDevice::DensityKgPerM3() {
    // DENSITY is held in kg/L.
    return static_cast<double>(GetFloat(m_Density)) * 1000.0;
}

uint8_t SimulatedDevice::ActualMode(const Block& block) {
    return GetU8(block.modeBlock, ModeBlkActual);
}

void SimulatedDevice::ApplyTargetModes() {
    for (const auto& block : m_Blocks) {
        uint8_t target = GetU8(block.targetMode);
        uint8_t permitted = GetU8(block.modeBlock, ModeBlkPermitted);
        if (target != 0 && (target & ~permitted) == 0) {
            PutU8(block.modeBlock, target, ModeBlkActual);
        }
    }
}

void SimulatedDevice::UpdateTotalizer(std::size_t block, double volumeM3) {
    const Block& modes = m_Blocks[3 + block];
    if (ActualMode(modes) == modeOutOfService) {
        PutU8(m_Total[block], statusBadOutOfService, ValueStatusStatus);
        return;
    }
    uint8_t modeTot = GetU8(m_ModeTot[block]);
    uint16_t channel = GetU16(m_TotChannel[block]);
    // The simulated flow never runs backwards, so balanced and positive-only totalizing count it and the
    // other modes (negative only, hold) do not.
    if (modeTot == ModeTotBalanced || modeTot == ModeTotPositive) {
        if (channel == ChannelVolumeFlow) {
            m_Totals[block] += volumeM3;
        } else if (channel == ChannelMassFlow) {
            m_Totals[block] += volumeM3 * DensityKgPerM3();
        }
    }
    PutFloat(m_Total[block], static_cast<float>(m_Totals[block]));
    PutU8(m_Total[block], statusGood, ValueStatusStatus);
}

void SimulatedDevice::Update() {
    int64_t now = Now();
    int64_t from = std::min(m_LastUpdateMs, now);
    m_LastUpdateMs = now;

    const Block& transducer = m_Blocks[1];
    bool measuring = ActualMode(transducer) != modeOutOfService;
    double volume = VolumeFlowAt(now);
    double mass = volume * DensityKgPerM3() / 3600.0; // kg/s
    if (measuring) {
        PutFloat(m_VolumeFlow, static_cast<float>(volume));
        PutU8(m_VolumeFlow, statusGood, ValueStatusStatus);
        PutFloat(m_MassFlow, static_cast<float>(mass));
        PutU8(m_MassFlow, statusGood, ValueStatusStatus);
    } else {
        PutU8(m_VolumeFlow, statusBadOutOfService, ValueStatusStatus);
        PutU8(m_MassFlow, statusBadOutOfService, ValueStatusStatus);
    }

    double volumeM3 = measuring ? VolumeIntegral(from, now) : 0.0;
    for (std::size_t i = 0; i < 2; ++i) {
        UpdateTotalizer(i, volumeM3);
    }

    // Analog input: an enabled simulation replaces the transducer value and status at the block's input.
    const Block& ai = m_Blocks[2];
    uint8_t aiMode = ActualMode(ai);
    if (aiMode == modeOutOfService) {
        PutU8(m_AiOut, statusBadOutOfService, ValueStatusStatus);
    } else if (aiMode == modeAuto) {
        double input = 0.0;
        uint8_t status = statusGood;
        uint16_t channel = GetU16(m_AiChannel);
        ImageAddress source = channel == ChannelMassFlow ? m_MassFlow : m_VolumeFlow;
        input = GetFloat(source);
        status = GetU8(source, ValueStatusStatus);
        if (GetU8(m_AiSimulate, SimulateEnabled) != 0) {
            input = GetFloat(m_AiSimulate, SimulateValue);
            status = GetU8(m_AiSimulate, SimulateStatus);
        }
        double pvUp = GetFloat(m_AiPvScale, ScaleUp), pvLo = GetFloat(m_AiPvScale, ScaleLo);
        double outUp = GetFloat(m_AiOutScale, ScaleUp), outLo = GetFloat(m_AiOutScale, ScaleLo);
        double out = pvUp == pvLo ? outLo : (input - pvLo) / (pvUp - pvLo) * (outUp - outLo) + outLo;
        PutFloat(m_AiOut, static_cast<float>(out));
        PutU8(m_AiOut, status, ValueStatusStatus);
    }
    // In manual mode OUT keeps what it holds.

    if (m_RestartIndicationSinceMs >= 0 && now - m_RestartIndicationSinceMs >= RestartIndicationMs) {
        PutU8(m_Diagnosis, GetU8(m_Diagnosis, 1) & static_cast<uint8_t>(~(diaWarmStart | diaColdStart)), 1);
        m_RestartIndicationSinceMs = -1;
    }
}

void SimulatedDevice::Restart(int64_t now, uint8_t diagnosisBit, bool restoreImage) {
    if (restoreImage) {
        for (const auto& [address, entry] : m_Image.Entries()) {
            m_Memory[address] = entry.initial;
        }
        for (std::size_t i = 0; i < 2; ++i) {
            m_Totals[i] = GetFloat(m_Total[i]);
        }
    }
    m_LastUpdateMs = now;
    ApplyTargetModes();
    PutU8(m_Diagnosis, GetU8(m_Diagnosis, 1) | diagnosisBit, 1);
    m_RestartIndicationSinceMs = now;
    Update();
}

std::optional<Dpv1Response> SimulatedDevice::Handle(uint32_t connection, const Dpv1Request& request) {
    Update();
    ReceivedRequest received{.timeMs = Now()};
    if (const auto* read = std::get_if<Dpv1ReadRequest>(&request)) {
        received.function = dpv1fnRead;
        received.slot = read->slot;
        received.index = read->index;
    } else if (const auto* write = std::get_if<Dpv1WriteRequest>(&request)) {
        received.function = dpv1fnWrite;
        received.slot = write->slot;
        received.index = write->index;
    } else if (std::holds_alternative<Dpv1InitiateRequest>(request)) {
        received.function = dpv1fnInitiate;
    } else {
        received.function = dpv1fnAbort;
    }
    m_Log.push_back(received);
    auto unanswered = [this]() -> std::optional<Dpv1Response> {
        m_Log.back().answered = false;
        return std::nullopt;
    };

    if (m_Faults.noAnswers > 0) {
        --m_Faults.noAnswers;
        return unanswered();
    }
    if (received.function == dpv1fnAbort) {
        // An abort is not confirmed.
        m_Connections.erase(connection);
        return unanswered();
    }
    if (received.function == dpv1fnInitiate) {
        if (m_Faults.abortNext) {
            m_Faults.abortNext = false;
            return Dpv1Abort{.reason = dpv1abortResource};
        }
        m_Connections.insert(connection);
        return Dpv1InitiateResponse{.maxLenDataUnit = m_MaxLenDataUnit};
    }
    if (!m_Connections.contains(connection)) {
        return unanswered();
    }
    if (m_Faults.abortNext) {
        m_Faults.abortNext = false;
        m_Connections.erase(connection);
        return Dpv1Abort{.reason = dpv1abortResource};
    }
    ImageAddress address{received.slot, received.index};
    if (auto injected = ConsumeInjectedError(address)) {
        return Dpv1ErrorResponse{.function = received.function, .error = *injected};
    }
    if (m_Faults.busyAnswers > 0) {
        --m_Faults.busyAnswers;
        return Refuse(received.function, dpv1errResourceBusy);
    }
    if (const auto* read = std::get_if<Dpv1ReadRequest>(&request)) {
        return Read(*read);
    }
    Dpv1Response response = Write(std::get<Dpv1WriteRequest>(request));
    // A command that restarts the device or moves its address takes effect once its answer is out.
    Command command = std::exchange(m_PendingCommand, Command::None);
    switch (command) {
    case Command::Restore:
        Restart(Now(), diaColdStart, true);
        break;
    case Command::WarmStart:
        Restart(Now(), diaWarmStart, false);
        break;
    case Command::AddressReset:
        m_BusAddress = DefaultBusAddress;
        break;
    case Command::None:
        break;
    }
    return response;
}

std::optional<std::vector<uint8_t>> SimulatedDevice::HandlePdu(uint32_t connection,
                                                               std::span<const uint8_t> pdu) {
    auto decoded = DecodeRequest(pdu);
    if (!decoded.value) {
        m_Log.push_back(ReceivedRequest{.timeMs = Now(), .answered = false});
        uint8_t function = pdu.empty() ? 0 : pdu[0];
        bool answerable = function == dpv1fnRead || function == dpv1fnWrite || function == dpv1fnInitiate;
        if (decoded.error == PduDecodeError::UnknownFunction || !answerable ||
            !m_Connections.contains(connection)) {
            return std::nullopt;
        }
        m_Log.back().answered = true;
        return EncodeResponse(Refuse(function, dpv1errInvalidParameter));
    }
    auto response = Handle(connection, *decoded.value);
    if (!response) {
        return std::nullopt;
    }
    return EncodeResponse(*response);
}

Dpv1Response SimulatedDevice::Read(const Dpv1ReadRequest& read) {
    if (!m_Image.HasSlot(read.slot)) {
        return Refuse(dpv1fnRead, dpv1errInvalidSlot);
    }
    ImageAddress address{read.slot, read.index};
    auto found = m_Memory.find(address);
    if (found == m_Memory.end()) {
        return Refuse(dpv1fnRead, dpv1errInvalidIndex);
    }
    std::vector<uint8_t> data = found->second;
    if (m_Faults.otherIdentity && address == m_ManId) {
        data = {static_cast<uint8_t>(OtherManufacturerId >> 8),
                static_cast<uint8_t>(OtherManufacturerId & 0xFF)};
    } else if (m_Faults.otherIdentity && address == m_DeviceId) {
        std::fill(data.begin(), data.end(), ' ');
        std::copy_n(OtherDeviceId.begin(), std::min(OtherDeviceId.size(), data.size()), data.begin());
    }
    // The master says how much it takes at most.
    if (data.size() > read.length) {
        data.resize(read.length);
    }
    if (m_Faults.shortAnswers > 0 && !data.empty()) {
        --m_Faults.shortAnswers;
        data.pop_back();
    }
    return Dpv1ReadResponse{.slot = read.slot, .index = read.index, .data = std::move(data)};
}

Dpv1Response SimulatedDevice::Write(const Dpv1WriteRequest& write) {
    if (!m_Image.HasSlot(write.slot)) {
        return Refuse(dpv1fnWrite, dpv1errInvalidSlot);
    }
    ImageAddress address{write.slot, write.index};
    const ImageEntry* entry = m_Image.Find(address);
    if (entry == nullptr) {
        return Refuse(dpv1fnWrite, dpv1errInvalidIndex);
    }
    uint16_t locking = GetU16(m_WriteLocking);
    bool allowed = false;
    switch (entry->access) {
    case WriteAccess::ReadOnly:
        allowed = false;
        break;
    case WriteAccess::Writable:
        // The locking itself stays writable, or a locked device could never be opened again.
        allowed = locking != WriteLockingLocked || address == m_WriteLocking;
        break;
    case WriteAccess::Extended:
        allowed = locking == WriteLockingExtended;
        break;
    }
    if (!allowed) {
        return Refuse(dpv1fnWrite, dpv1errAccessDenied);
    }
    if (write.data.size() != entry->initial.size()) {
        return Refuse(dpv1fnWrite, dpv1errWriteLengthError);
    }
    if (auto error = ApplyWrite(address, write.data)) {
        return Refuse(dpv1fnWrite, *error);
    }
    return Dpv1WriteResponse{
        .slot = write.slot, .index = write.index, .length = static_cast<uint8_t>(write.data.size())};
}

std::optional<uint8_t> SimulatedDevice::ApplyWrite(ImageAddress address, const std::vector<uint8_t>& data) {
    for (const auto& block : m_Blocks) {
        if (address == block.targetMode) {
            uint8_t target = data[0];
            uint8_t permitted = GetU8(block.modeBlock, ModeBlkPermitted);
            if (target == 0 || (target & ~permitted) != 0 || !std::has_single_bit(target)) {
                return dpv1errInvalidRange;
            }
            m_Memory[address] = data;
            PutU8(block.modeBlock, target, ModeBlkActual);
            return std::nullopt;
        }
    }
    if (address == m_FactoryReset) {
        uint16_t command = static_cast<uint16_t>((data[0] << 8) | data[1]);
        switch (command) {
        case FactoryResetRestore:
            m_PendingCommand = Command::Restore;
            break;
        case FactoryResetWarmStart:
            m_PendingCommand = Command::WarmStart;
            break;
        case FactoryResetAddress:
            m_PendingCommand = Command::AddressReset;
            break;
        default:
            return dpv1errInvalidRange;
        }
        // A command reads back as "no command" once it has run.
        return std::nullopt;
    }
    if (address == m_AiChannel || address == m_TotChannel[0] || address == m_TotChannel[1]) {
        uint16_t channel = static_cast<uint16_t>((data[0] << 8) | data[1]);
        if (channel != ChannelVolumeFlow && channel != ChannelMassFlow) {
            return dpv1errInvalidRange;
        }
    }
    for (std::size_t i = 0; i < 2; ++i) {
        if (address == m_SetTot[i]) {
            switch (data[0]) {
            case SetTotTotalize:
                break;
            case SetTotReset:
                m_Totals[i] = 0.0;
                break;
            case SetTotPreset:
                m_Totals[i] = GetFloat(m_PresetTot[i]);
                break;
            default:
                return dpv1errInvalidRange;
            }
            PutFloat(m_Total[i], static_cast<float>(m_Totals[i]));
            // SET_TOT is an action: after a reset or a preset the totalizer goes on totalizing.
            return std::nullopt;
        }
    }
    m_Memory[address] = data;
    return std::nullopt;
}

} // namespace devsim
