// BusTiming: how long one DPV1 service takes on the bus, either no time at all or PROFIBUS PA through a DP/PA
// coupler, in microseconds of the loop's virtual clock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace frame {

// The PA model: every telegram travels at 31.25 kbit/s with 8 bits per byte (Manchester-coded bus, no
// start and stop bits) and carries a fixed frame overhead (preamble, start delimiter, FDL header with
// length, addresses, function code and service access points, frame check sequence, end delimiter) besides
// its DPV1 bytes. One acyclic service is the request telegram, the slave's processing, the master's poll
// cycles until the answer is ready, and the response telegram; the coupler adds its store-and-forward time
// once per service. With the defaults a read of a 20-byte record takes about 43 ms and one of 240 bytes
// about 100 ms, in the 40-60 ms a typical service of small records takes through a coupler.
struct BusTiming {
    enum class Model {
        None,       // answers on the next loop turn
        ProfibusPa, // the model above
    };
    Model model = Model::None;
    double bitRate = 31250.0;
    std::size_t frameOverheadBytes = 11;
    double couplerDelayMs = 15.0;
    double slaveProcessingMs = 10.0;
    int pollCycles = 1; // poll telegram and the slave's empty answer, before the answer is ready

    static BusTiming None() { return {}; }
    static BusTiming ProfibusPa() { return BusTiming{.model = Model::ProfibusPa}; }

    // The time the bytes of one telegram (DPV1 bytes plus the frame overhead) take on the wire.
    int64_t TelegramUs(std::size_t pduBytes) const;
    // The whole service: 0 for Model::None.
    int64_t ServiceUs(std::size_t requestPduBytes, std::size_t responsePduBytes) const;
    // The bare minimum: the DPV1 bytes of request and response alone at the bit rate, without overhead,
    // polls or delays (what the same bytes would cost on an ideal bus).
    int64_t WireMinimumUs(std::size_t requestPduBytes, std::size_t responsePduBytes) const;
};

} // namespace frame
