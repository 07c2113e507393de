// TransactionRequest: one DPV1 read or write transaction, as request and, later, as its response.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::runtime {

class TransactionRequest {
public:
    uint8_t Slot = 0;
    uint8_t Index = 0;
    // The write data of a request; the read data of a response.
    std::vector<uint8_t> Data;
    // The DPV1 error bytes of a response (Error_Decode, Error_Code_1, Error_Code_2); empty when the
    // transaction succeeded.
    std::vector<uint8_t> ErrorData;
};

} // namespace platform::runtime
