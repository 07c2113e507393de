// Dpv1Pdu: the DPV1 acyclic service telegrams (initiate, read, write, abort) as bytes, with their
// bounds-checked encoders and decoders.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace devsim {

// Function numbers of the acyclic services; a negative response carries the number with bit 0x80 set.
enum Dpv1Function : uint8_t {
    dpv1fnInitiate = 0x57,
    dpv1fnAbort = 0x58,
    dpv1fnRead = 0x5E,
    dpv1fnWrite = 0x5F,
    dpv1fnErrorBit = 0x80,
};

// Error_Decode 0x80 says the two codes are DPV1 codes.
constexpr uint8_t dpv1ErrorDecode = 0x80;

// Error_Code_1 values a DPV1 slave answers with.
enum Dpv1ErrorCode : uint8_t {
    dpv1errReadError = 0xA0,
    dpv1errWriteError = 0xA1,
    dpv1errFeatureNotSupported = 0xA9,
    dpv1errInvalidIndex = 0xB0,
    dpv1errWriteLengthError = 0xB1,
    dpv1errInvalidSlot = 0xB2,
    dpv1errStateConflict = 0xB5,
    dpv1errAccessDenied = 0xB6,
    dpv1errInvalidRange = 0xB7,
    dpv1errInvalidParameter = 0xB8,
    dpv1errResourceBusy = 0xC2,
    dpv1errResourceUnavailable = 0xC3,
};

// The English name of an Error_Code_1; "unknown error code" for any value not listed.
std::string_view Dpv1ErrorCodeText(uint8_t errorCode1);

// A DPV1 telegram carries at most this many data bytes.
constexpr std::size_t dpv1MaxDataLength = 240;

// The three error bytes of a negative response.
struct Dpv1Error {
    uint8_t errorDecode = dpv1ErrorDecode;
    uint8_t errorCode1 = 0;
    uint8_t errorCode2 = 0;
    bool operator==(const Dpv1Error&) const = default;
};

struct Dpv1InitiateRequest {
    uint16_t sendTimeout = 0; // in 10 ms units, the master's connection supervision
    bool operator==(const Dpv1InitiateRequest&) const = default;
};
struct Dpv1InitiateResponse {
    uint8_t maxLenDataUnit = dpv1MaxDataLength;
    bool operator==(const Dpv1InitiateResponse&) const = default;
};
struct Dpv1ReadRequest {
    uint8_t slot = 0;
    uint8_t index = 0;
    uint8_t length = 0; // the most bytes the master takes
    bool operator==(const Dpv1ReadRequest&) const = default;
};
struct Dpv1WriteRequest {
    uint8_t slot = 0;
    uint8_t index = 0;
    std::vector<uint8_t> data;
    bool operator==(const Dpv1WriteRequest&) const = default;
};
struct Dpv1ReadResponse {
    uint8_t slot = 0;
    uint8_t index = 0;
    std::vector<uint8_t> data;
    bool operator==(const Dpv1ReadResponse&) const = default;
};
struct Dpv1WriteResponse {
    uint8_t slot = 0;
    uint8_t index = 0;
    uint8_t length = 0;
    bool operator==(const Dpv1WriteResponse&) const = default;
};
struct Dpv1ErrorResponse {
    uint8_t function = 0; // the function number of the refused request, without the error bit
    Dpv1Error error;
    bool operator==(const Dpv1ErrorResponse&) const = default;
};
struct Dpv1Abort {
    uint8_t subnet = 0;
    uint8_t reason = 0; // instance (bits 4-5) and reason code (bits 0-3)
    uint16_t detail = 0;
    bool operator==(const Dpv1Abort&) const = default;
};

// Abort reason codes used by the simulated device and the channel.
enum Dpv1AbortReason : uint8_t {
    dpv1abortUser = 0x30,     // the user (application) aborted
    dpv1abortTimeout = 0x04,  // connection supervision expired
    dpv1abortResource = 0x35, // the slave cannot serve the connection any more
};

using Dpv1Request = std::variant<Dpv1InitiateRequest, Dpv1ReadRequest, Dpv1WriteRequest, Dpv1Abort>;
using Dpv1Response =
    std::variant<Dpv1InitiateResponse, Dpv1ReadResponse, Dpv1WriteResponse, Dpv1ErrorResponse, Dpv1Abort>;

// Why a telegram did not decode.
enum class PduDecodeError {
    Empty,           // no byte at all
    Truncated,       // fewer bytes than the telegram's fields or its length byte need
    TrailingBytes,   // more bytes than the telegram's length byte says
    UnknownFunction, // a function number that is no request (or response) of these services
};

template <class T> struct PduDecoded {
    std::optional<T> value;
    PduDecodeError error = PduDecodeError::Empty;
};

// Encoders. Data longer than dpv1MaxDataLength is not encodable: the encoders throw std::length_error, so a
// telegram's length byte never wraps.
std::vector<uint8_t> EncodeRequest(const Dpv1Request& request);
std::vector<uint8_t> EncodeResponse(const Dpv1Response& response);

// Decoders: a value, or the reason it is none. They never read past the span.
PduDecoded<Dpv1Request> DecodeRequest(std::span<const uint8_t> bytes);
PduDecoded<Dpv1Response> DecodeResponse(std::span<const uint8_t> bytes);

} // namespace devsim
