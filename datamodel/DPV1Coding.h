// DPV1Coding: how elements and records are coded into DPV1 read/write requests and decoded from responses
// (addressing, one coder/decoder pair per value type, DPV1 error codes, busy retry, read back).
#pragma once

#include "platform/com/Variant.h"
#include "platform/runtime/DPV1Stream.h"
#include "platform/runtime/RuntimeFwd.h"
#include "platform/runtime/TransactionRequest.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace datamodel {

class clsDataElement;

// ---- DPV1 error codes ----------------------------------------------------------------------------------

// Transaction error codes, kept in the bits 0xF00000 of an element's flag word. Plain constants rather
// than an enumeration, because they are combined with the flag bits of DataElementTypes.h.
constexpr int32_t tecNone = 0;
constexpr int32_t tecResourceBusy = 0x200000;
constexpr int32_t tecAccessDenied = 0x300000;
constexpr int32_t tecInvalidArgument = 0x400000; // invalid area, range, parameter or type
constexpr int32_t tecLengthOrType =
    0x500000; // write length error, type conflict; read data that do not decode
constexpr int32_t tecStateConflict = 0x600000;
constexpr int32_t tecInvalidAddress = 0x800000; // invalid index or slot
constexpr int32_t tecDeviceFailure =
    0x900000; // read or write error, module failure, version conflict, not supported
constexpr int32_t tecResourceUnavailable = 0xA00000;
constexpr int32_t tecUnknown = 0xF00000; // an Error_Code_1 the table does not know

// Error_Code_1 of a DPV1 error response (the second error byte).
constexpr uint8_t dpv1ResourceBusy = 0xC2;

// One row of the DPV1 error-code table: Error_Code_1, the transaction error code it gives, its meaning.
struct DPV1ErrorCodeInfo {
    uint8_t code = 0;
    int32_t transactionError = tecUnknown;
    std::string_view text;
};

// Every Error_Code_1 the device model knows, in code order.
std::span<const DPV1ErrorCodeInfo> DPV1ErrorCodes();
// The row of Error_Code_1. A code the table does not know (also anything outside 0..255) gives a row
// with that code's low byte, tecUnknown and the text "unknown error code"; it never fails.
DPV1ErrorCodeInfo LookupDPV1ErrorCode(int32_t errorCode1);

// ---- Busy retry ----------------------------------------------------------------------------------------

// How many successive resource-busy answers of one transaction are repeated before the answer is taken.
constexpr int32_t MaxBusyRetries = 6;

// The busy-retry state of one data model; it lives as long as the model and starts at 0.
struct DPV1RetryState {
    // Resource-busy answers repeated so far for the transaction being answered. Every answer that is
    // taken rather than repeated sets it back to 0, so each transaction gets all its repeats.
    int32_t BusyRetryCount = 0;
};

// ---- Value coders --------------------------------------------------------------------------------------

// The properties of an element that decide how its value is coded.
struct DPV1ValueCoding {
    int32_t valueType = 0;
    int32_t length = -1; // ValueTypeLength: bytes, for a text its characters; -1 = not given
    bool rawByteOrder = false;
    bool packed = false; // text as 6-bit packed characters
    uint8_t accessMask = 255;

    static DPV1ValueCoding Of(const clsDataElement& element);
};

// Codes value at the stream's position. False, writing nothing, for the value types that are not coded
// (record, double, time difference, decimal, the time-of-day type 12, unknown codes). A value that does
// not convert to the type or does not fit it (a text where a number is needed, 70000 as unsigned 16, an
// unsigned-8 value wider than its access mask) raises the conversion error (Overflow 6, Type mismatch 13,
// Invalid use of Null 94) and writes nothing.
bool EncodeValue(platform::runtime::DPV1Stream& stream, const DPV1ValueCoding& coding,
                 const platform::com::Variant& value);

// Reads the value at the stream's position into value. False, reading nothing and leaving value, for the
// value types that are not decoded. A float whose bytes are no valid float (IsValidFloatData) leaves value
// as it was and still answers true. Data that end too soon raise errDPV1Truncated, bytes that are no value
// of the type errDPV1BadValue; value is then unchanged.
bool DecodeValue(platform::runtime::DPV1Stream& stream, const DPV1ValueCoding& coding,
                 platform::com::Variant& value);

// The bytes of a packed text of the given number of characters: 6 bits each, rounded up to whole bytes.
// A negative count is passed on unchanged (the coder then takes the rest of the data).
int32_t PackedStringByteLength(int32_t characters);

// A byte array in reversed order with the same bounds; Empty for anything that is not a byte array.
platform::com::Variant ReverseByteArray(const platform::com::Variant& value);

// False exactly when the four bytes at the stream's position are 7F FF FF FF or FF FF FF FF (the device's
// "no value" floats). Fewer than four bytes count as valid, so the read that follows reports the
// truncation.
bool IsValidFloatData(const platform::runtime::DPV1Stream& stream);

// ---- Requests and responses ----------------------------------------------------------------------------

// Addresses the request with the element's slot and index; for a write codes the element's transient
// value, or those of all members of a record node (Name ending in "/"), at their DataPosition into the
// request's data (a read request gets no data). False, leaving the request untouched, when the slot or
// index lies outside 0..255 or the element is not a clsDataElement. A value that cannot be coded raises
// its conversion error; the request's data are then not set. Members of a type that is not coded are
// skipped and the other members still coded.
bool BuildTransactionRequest(platform::runtime::DTMContext& context,
                             platform::runtime::TransactionRequest& request, bool bWrite,
                             const platform::runtime::ElementPtr& element);

// Takes a response for the element: false, changing nothing, when it is for another slot or index (or
// the element is not a clsDataElement). Otherwise the error bytes give every target (the element, or
// the record node and its members) its transaction error code and error text, a read response's data are
// decoded into their device values, each target is announced (Parameters::NotifyDataChanged), and then
// either the transaction is repeated (resource busy, up to MaxBusyRetries times in a row) or, after a
// successful write of an uploaded element, the element is queued to be read back. Failures of the
// announcements reach the caller.
bool ReadTransactionResponse(platform::runtime::DTMContext& context,
                             platform::runtime::TransactionRequest& response, bool bWrite,
                             const platform::runtime::ElementPtr& element, DPV1RetryState& retryState);

// What the error bytes of a response mean for the element.
struct DPV1ResponseStatus {
    int32_t transactionError = tecNone;
    bool bRetry = false;    // repeat the transaction (resource busy)
    bool bReadBack = false; // the write succeeded: read the element back (for uploaded elements)
};

// Evaluates the error bytes of a response for the element: sets its CmdErr (the element's error text of
// the code, else that of "~/Tag", empty after a success) and advances or resets the busy-retry state.
// Error data without a second byte count as no error.
DPV1ResponseStatus EvaluateResponseStatus(platform::runtime::DTMContext& context,
                                          const platform::runtime::TransactionRequest& response,
                                          clsDataElement& element, bool bWrite, DPV1RetryState& retryState);

} // namespace datamodel
