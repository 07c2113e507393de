#include "apps/frame/core/BusTiming.h"

#include <cmath>

namespace frame {

namespace {

int64_t BytesUs(double bitRate, std::size_t bytes) {
    return static_cast<int64_t>(std::llround(static_cast<double>(bytes) * 8.0 * 1e6 / bitRate));
}

} // namespace

int64_t BusTiming::TelegramUs(std::size_t pduBytes) const {
    return BytesUs(bitRate, pduBytes + frameOverheadBytes);
}

int64_t BusTiming::ServiceUs(std::size_t requestPduBytes, std::size_t responsePduBytes) const {
    if (model == Model::None) {
        return 0;
    }
    int64_t polls = static_cast<int64_t>(pollCycles) * 2 * TelegramUs(0);
    auto delays = static_cast<int64_t>(std::llround((couplerDelayMs + slaveProcessingMs) * 1000.0));
    return TelegramUs(requestPduBytes) + polls + delays + TelegramUs(responsePduBytes);
}

int64_t BusTiming::WireMinimumUs(std::size_t requestPduBytes, std::size_t responsePduBytes) const {
    return BytesUs(bitRate, requestPduBytes + responsePduBytes);
}

} // namespace frame
