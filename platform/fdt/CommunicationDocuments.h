// CommunicationDocuments: the FDT PROFIBUS DPV1 communication documents (requests, responses) as structs,
// with their builders and parsers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::fdt {

// A DPV1 telegram carries at most this many data bytes; a connection may allow fewer (maxLenDataUnit).
inline constexpr std::size_t MaxDPV1DataLength = 240;
// The bus address a PROFIBUS slave has when nobody has set one.
inline constexpr uint8_t DefaultBusAddress = 126;

// Every document has the root element "FDT" carrying the default namespace of the DPV1 communication
// schema and the prefix "fdt" of the FDT data types; element names are matched as spelled
// ("ReadResponse", "fdt:CommunicationData"), whatever namespace declarations a peer writes.
// Byte attributes (api, busAddress, slot, index, length, maxLenDataUnit) are decimal 0..255. Byte data
// (byteArray of fdt:CommunicationData) and errorCode are hex text, two digits per byte, written in upper
// case without separators. errorCode holds the DPV1 error bytes (Error_Decode, Error_Code_1,
// Error_Code_2, e.g. "80B600"); a response without error has no errorCode attribute.

struct ConnectRequest {
    uint8_t Api = 0;
    uint8_t BusAddress = DefaultBusAddress;
};

struct ConnectResponse {
    // Assigned by the channel; every later request on the connection carries it.
    std::string CommunicationReference;
    uint8_t Api = 0;
    uint8_t BusAddress = DefaultBusAddress;
    // The largest data block a read or write on this connection may carry (at most MaxDPV1DataLength).
    uint8_t MaxLenDataUnit = static_cast<uint8_t>(MaxDPV1DataLength);
    // Empty: connected. Otherwise the connection was refused with these bytes.
    std::vector<uint8_t> ErrorCode;
};

struct ReadRequest {
    std::string CommunicationReference;
    uint8_t Slot = 0;
    uint8_t Index = 0;
    // The most bytes the reader takes (DPV1 read length); the runtime asks for the connection's
    // maxLenDataUnit.
    uint8_t Length = static_cast<uint8_t>(MaxDPV1DataLength);
};

struct ReadResponse {
    std::string CommunicationReference;
    uint8_t Slot = 0;
    uint8_t Index = 0;
    // The bytes read (empty after an error).
    std::vector<uint8_t> Data;
    std::vector<uint8_t> ErrorCode;
};

struct WriteRequest {
    std::string CommunicationReference;
    uint8_t Slot = 0;
    uint8_t Index = 0;
    std::vector<uint8_t> Data;
};

struct WriteResponse {
    std::string CommunicationReference;
    uint8_t Slot = 0;
    uint8_t Index = 0;
    std::vector<uint8_t> ErrorCode;
};

struct DisconnectRequest {
    std::string CommunicationReference;
};

struct DisconnectResponse {
    std::string CommunicationReference;
    uint8_t Api = 0;
    uint8_t BusAddress = DefaultBusAddress;
    std::vector<uint8_t> ErrorCode;
};

// The connection with that reference is gone: the document the channel hands to OnAbort.
struct Abort {
    std::string CommunicationReference;
};

// The response a channel gives when the device never answered: element "fdt:CommunicationError" directly
// below "FDT". Error is one of the CommunicationErrorKind texts below (a peer may send others).
struct CommunicationError {
    std::string CommunicationReference;
    std::string Error;
    std::string Tag;
    std::vector<uint8_t> ErrorCode;
    std::string Descriptor;
};

// Values of CommunicationError::Error that our channel sends.
inline constexpr const char* ceTimeout = "timeout";                   // no answer within the channel's time
inline constexpr const char* ceNoDevice = "noDevice";                 // nobody at the bus address
inline constexpr const char* ceConnectionLost = "connectionLost";     // the connection dropped meanwhile
inline constexpr const char* ceUnknownReference = "unknownReference"; // no such connection
inline constexpr const char* ceInvalidRequest = "invalidRequest";     // data over maxLenDataUnit, ...

using Request = std::variant<ConnectRequest, ReadRequest, WriteRequest, DisconnectRequest>;
using Response =
    std::variant<ConnectResponse, ReadResponse, WriteResponse, DisconnectResponse, Abort, CommunicationError>;

// Builders: the whole document as UTF-8 text. Data longer than MaxDPV1DataLength is written as it is
// (the parser refuses it), so a test can build an oversized document.
std::string BuildDocument(const ConnectRequest& doc);
std::string BuildDocument(const ConnectResponse& doc);
std::string BuildDocument(const ReadRequest& doc);
std::string BuildDocument(const ReadResponse& doc);
std::string BuildDocument(const WriteRequest& doc);
std::string BuildDocument(const WriteResponse& doc);
std::string BuildDocument(const DisconnectRequest& doc);
std::string BuildDocument(const DisconnectResponse& doc);
std::string BuildDocument(const Abort& doc);
std::string BuildDocument(const CommunicationError& doc);
std::string BuildDocument(const Request& doc);
std::string BuildDocument(const Response& doc);

// Parsers: the document's first element below "FDT" decides the kind. std::nullopt, with the reason in
// *reason when given, for text that is no XML (or has a DTD), a root other than "FDT", no known element,
// a byte attribute that is missing (where required: api and busAddress of a connect request, slot and
// index of transactions) or not a decimal 0..255, hex text that is not hex, more than MaxDPV1DataLength
// data bytes, an errorCode longer than 4 bytes, or maxLenDataUnit 0. Optional attributes that are absent
// take the struct's defaults. An errorCode of only zero bytes means no error and parses as empty.
// A CommunicationError is accepted with any of its attributes missing.
std::optional<Request> ParseRequest(std::string_view xml, std::string* reason = nullptr);
std::optional<Response> ParseResponse(std::string_view xml, std::string* reason = nullptr);

// Hex text of bytes: two upper-case digits per byte, no separators.
std::string BytesToHex(const std::vector<uint8_t>& bytes);
// std::nullopt for a character that is no hex digit; an odd number of digits is read with a leading 0
// ("0" is one zero byte); blanks are not allowed.
std::optional<std::vector<uint8_t>> HexToBytes(std::string_view text);

} // namespace platform::fdt
