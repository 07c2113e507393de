#include "datamodel/DPV1Coding.h"

#include "datamodel/DataElementTypes.h"
#include "datamodel/clsDataElement.h"
#include "platform/com/ComError.h"
#include "platform/runtime/CommManager.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/OnlineParameter.h"
#include "platform/runtime/Parameters.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace datamodel {

using platform::com::ComError;
using platform::com::Variant;
using platform::com::VarType;
using platform::runtime::DPV1Stream;
using platform::runtime::DTMContext;
using platform::runtime::ElementPtr;
using platform::runtime::TransactionRequest;

// ---- DPV1 error codes ----------------------------------------------------------------------------------

namespace {

constexpr std::array<DPV1ErrorCodeInfo, 20> ErrorCodeTable{{
    {0x00, tecNone, "no error"},
    {0xA0, tecDeviceFailure, "read error"},
    {0xA1, tecDeviceFailure, "write error"},
    {0xA2, tecDeviceFailure, "module failure"},
    {0xA8, tecDeviceFailure, "version conflict"},
    {0xA9, tecDeviceFailure, "feature not supported"},
    {0xB0, tecInvalidAddress, "invalid index"},
    {0xB1, tecLengthOrType, "write length error"},
    {0xB2, tecInvalidAddress, "invalid slot"},
    {0xB3, tecLengthOrType, "type conflict"},
    {0xB4, tecInvalidArgument, "invalid area"},
    {0xB5, tecStateConflict, "state conflict"},
    {0xB6, tecAccessDenied, "access denied"},
    {0xB7, tecInvalidArgument, "invalid range"},
    {0xB8, tecInvalidArgument, "invalid parameter"},
    {0xB9, tecInvalidArgument, "invalid type"},
    {0xC0, tecStateConflict, "read constraint conflict"},
    {0xC1, tecStateConflict, "write constraint conflict"},
    {0xC2, tecResourceBusy, "resource busy"},
    {0xC3, tecResourceUnavailable, "resource unavailable"},
}};
} // namespace

std::span<const DPV1ErrorCodeInfo> DPV1ErrorCodes() {
    return ErrorCodeTable;
}

DPV1ErrorCodeInfo LookupDPV1ErrorCode(int32_t errorCode1) {
    for (const DPV1ErrorCodeInfo& row : DPV1ErrorCodes()) {
        if (row.code == errorCode1) {
            return row;
        }
    }
    return {static_cast<uint8_t>(errorCode1 & 0xFF), tecUnknown, "unknown error code"};
}

// ---- Value coders --------------------------------------------------------------------------------------

DPV1ValueCoding DPV1ValueCoding::Of(const clsDataElement& element) {
    return {.valueType = element.ValueType,
            .length = element.ValueTypeLength,
            .rawByteOrder = element.RawByteOrder,
            .packed = element.bPackedCoding,
            .accessMask = element.AccessMask};
}

int32_t PackedStringByteLength(int32_t characters) {
    if (characters < 0) {
        return characters;
    }
    return DPV1Stream::PackedByteLength(characters);
}

Variant ReverseByteArray(const Variant& value) {
    if (value.Type() != VarType::ByteArray) {
        return {};
    }
    std::vector<uint8_t> bytes = value.AsBytes();
    std::reverse(bytes.begin(), bytes.end());
    return Variant::ByteArray(std::move(bytes), value.LBound());
}

bool IsValidFloatData(const DPV1Stream& stream) {
    if (stream.Remaining() < 4) {
        return true;
    }
    const std::vector<uint8_t>& data = stream.Data();
    const auto p = static_cast<std::size_t>(stream.Position());
    const bool noValue = (data[p] == 0x7F || data[p] == 0xFF) && data[p + 1] == 0xFF && data[p + 2] == 0xFF &&
                         data[p + 3] == 0xFF;
    return !noValue;
}

namespace {

constexpr const char* Source = "DPV1Coding";

// The bytes of a byte-array value. Empty has none (it is written as zeros); anything else is no byte
// array and cannot be coded.
std::vector<uint8_t> BytesOf(const Variant& value) {
    if (value.Type() == VarType::ByteArray) {
        return value.AsBytes();
    }
    if (value.IsEmpty()) {
        return {};
    }
    throw ComError::TypeMismatch(Source);
}

// Value index i sits at wire byte length-1-i unless the order is raw, so a value that is shorter or longer
// than its length is first fitted at its own end (high indexes): reading the bytes back then gives the
// same value, zero-padded or cut, and never shifted.
void EncodeByteArray(DPV1Stream& stream, const DPV1ValueCoding& coding, const Variant& value) {
    std::vector<uint8_t> bytes = BytesOf(value);
    if (coding.length >= 0) {
        bytes.resize(static_cast<std::size_t>(coding.length), 0);
    }
    if (!coding.rawByteOrder) {
        std::reverse(bytes.begin(), bytes.end());
    }
    stream.WriteBytes(bytes, coding.length);
}

Variant DecodeByteArray(DPV1Stream& stream, const DPV1ValueCoding& coding) {
    std::vector<uint8_t> bytes = stream.ReadBytes(coding.length);
    if (!coding.rawByteOrder) {
        std::reverse(bytes.begin(), bytes.end());
    }
    return Variant::ByteArray(std::move(bytes));
}

// A text's byte length and coder kind: octets take one byte per character, packed characters 6 bits.
int32_t StringByteLength(const DPV1ValueCoding& coding) {
    return coding.packed ? PackedStringByteLength(coding.length) : coding.length;
}

int32_t StringKind(const DPV1ValueCoding& coding) {
    return coding.packed ? platform::runtime::dpv1Packed : platform::runtime::dpv1Octets;
}

// The device fills unused characters with blanks or NULs: blanks at the end go first, then every NUL, so
// "abc  \0\0" keeps its blanks and "abc\0\0  " loses them.
std::string TrimDeviceText(std::string text) {
    const std::size_t last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
    std::erase(text, '\0');
    return text;
}

// A Boolean True held as -1 does not fit a byte; it is sent as FF (its low byte), False as 00.
uint8_t BooleanByte(const Variant& value) {
    if (value.Type() == VarType::Boolean) {
        return value.AsBoolean() ? 0xFF : 0x00;
    }
    return platform::com::CByte(value);
}

// Empty is the time stamp that was never set; it goes out as the all-zero bytes that read back as Empty.
void EncodeDate(DPV1Stream& stream, const DPV1ValueCoding&, const Variant& value) {
    if (value.IsEmpty()) {
        stream.WriteBytes({}, 8);
        return;
    }
    stream.WriteDate(value, platform::runtime::dpv1Date8);
}

using Encoder = void (*)(DPV1Stream&, const DPV1ValueCoding&, const Variant&);
// nullopt: the bytes hold no value and the old one is kept.
using Decoder = std::optional<Variant> (*)(DPV1Stream&, const DPV1ValueCoding&);

// The coder and decoder of one value type; a missing one means the type is not coded in that direction.
struct ValueCoder {
    int32_t valueType;
    Encoder encode;
    Decoder decode;
};

using platform::com::CByte;
using platform::com::CDbl;
using platform::com::CInt;
using platform::com::CLng;
using platform::com::CSng;
using platform::com::CStr;
using platform::runtime::dpv1Date8;

const std::array<ValueCoder, 13> ValueCoders{{
    {vtByteArray, EncodeByteArray,
     [](DPV1Stream& s, const DPV1ValueCoding& c) -> std::optional<Variant> { return DecodeByteArray(s, c); }},
    {vtUnsigned8,
     [](DPV1Stream& s, const DPV1ValueCoding& c, const Variant& v) {
         s.WriteMaskedU8(CByte(v), c.accessMask);
     },
     [](DPV1Stream& s, const DPV1ValueCoding& c) -> std::optional<Variant> {
         return Variant::Byte(s.ReadMaskedU8(c.accessMask));
     }},
    {vtUnsigned16,
     [](DPV1Stream& s, const DPV1ValueCoding& c, const Variant& v) { s.WriteU16(CLng(v), c.rawByteOrder); },
     [](DPV1Stream& s, const DPV1ValueCoding& c) -> std::optional<Variant> {
         return Variant::Long(s.ReadU16(c.rawByteOrder));
     }},
    {vtUnsigned24,
     [](DPV1Stream& s, const DPV1ValueCoding& c, const Variant& v) { s.WriteU24(CLng(v), c.rawByteOrder); },
     [](DPV1Stream& s, const DPV1ValueCoding& c) -> std::optional<Variant> {
         return Variant::Long(s.ReadU24(c.rawByteOrder));
     }},
    {vtInteger16,
     [](DPV1Stream& s, const DPV1ValueCoding& c, const Variant& v) { s.WriteI16(CInt(v), c.rawByteOrder); },
     [](DPV1Stream& s, const DPV1ValueCoding& c) -> std::optional<Variant> {
         return Variant::Integer(s.ReadI16(c.rawByteOrder));
     }},
    // Integer 24 and float are always big-endian: the byte-order switch is not theirs.
    {vtInteger24, [](DPV1Stream& s, const DPV1ValueCoding&, const Variant& v) { s.WriteI24(CLng(v)); },
     [](DPV1Stream& s, const DPV1ValueCoding&) -> std::optional<Variant> {
         return Variant::Long(s.ReadI24());
     }},
    {vtInteger32,
     [](DPV1Stream& s, const DPV1ValueCoding& c, const Variant& v) { s.WriteI32(CLng(v), c.rawByteOrder); },
     [](DPV1Stream& s, const DPV1ValueCoding& c) -> std::optional<Variant> {
         return Variant::Long(s.ReadI32(c.rawByteOrder));
     }},
    {vtFloat, [](DPV1Stream& s, const DPV1ValueCoding&, const Variant& v) { s.WriteFloat(CSng(v)); },
     [](DPV1Stream& s, const DPV1ValueCoding&) -> std::optional<Variant> {
         if (!IsValidFloatData(s)) {
             return std::nullopt;
         }
         return Variant::Single(s.ReadFloat());
     }},
    {vtBoolean, [](DPV1Stream& s, const DPV1ValueCoding&, const Variant& v) { s.WriteU8(BooleanByte(v)); },
     [](DPV1Stream& s, const DPV1ValueCoding&) -> std::optional<Variant> {
         return Variant::Byte(s.ReadU8());
     }},
    {vtDate, EncodeDate,
     [](DPV1Stream& s, const DPV1ValueCoding&) -> std::optional<Variant> { return s.ReadDate(dpv1Date8); }},
    // The time-of-day type is only ever read.
    {vtTimeOfDay, nullptr,
     [](DPV1Stream& s, const DPV1ValueCoding&) -> std::optional<Variant> { return s.ReadDate(dpv1Date8); }},
    {vtString,
     [](DPV1Stream& s, const DPV1ValueCoding& c, const Variant& v) {
         s.WriteString(CStr(v), StringByteLength(c), StringKind(c));
     },
     [](DPV1Stream& s, const DPV1ValueCoding& c) -> std::optional<Variant> {
         return Variant::String(TrimDeviceText(s.ReadString(StringByteLength(c), StringKind(c))));
     }},
    {vtUnsigned32,
     [](DPV1Stream& s, const DPV1ValueCoding& c, const Variant& v) { s.WriteU32(CDbl(v), c.rawByteOrder); },
     [](DPV1Stream& s, const DPV1ValueCoding& c) -> std::optional<Variant> {
         return Variant::Double(s.ReadU32(c.rawByteOrder));
     }},
}};

const ValueCoder* FindCoder(int32_t valueType) {
    const auto it =
        std::find_if(ValueCoders.begin(), ValueCoders.end(),
                     [valueType](const ValueCoder& coder) { return coder.valueType == valueType; });
    return it == ValueCoders.end() ? nullptr : &*it;
}

} // namespace

bool EncodeValue(DPV1Stream& stream, const DPV1ValueCoding& coding, const Variant& value) {
    const ValueCoder* coder = FindCoder(coding.valueType);
    if (coder == nullptr || coder->encode == nullptr) {
        return false;
    }
    coder->encode(stream, coding, value);
    return true;
}

bool DecodeValue(DPV1Stream& stream, const DPV1ValueCoding& coding, Variant& value) {
    const ValueCoder* coder = FindCoder(coding.valueType);
    if (coder == nullptr || coder->decode == nullptr) {
        return false;
    }
    if (std::optional<Variant> decoded = coder->decode(stream, coding)) {
        value = std::move(*decoded);
    }
    return true;
}

// ---- Requests and responses ----------------------------------------------------------------------------

namespace {

std::shared_ptr<clsDataElement> AsDataElement(const ElementPtr& element) {
    return std::dynamic_pointer_cast<clsDataElement>(element);
}

bool IsRecordNode(const clsDataElement& element) {
    return !element.Name.empty() && element.Name.back() == '/';
}

bool IsAddressedTo(const TransactionRequest& request, const clsDataElement& element) {
    return request.Slot == element.Slot && request.Index == element.index;
}

// The elements a request or response covers: a record node's members (and the node itself, which the
// container returns for its own path), otherwise the element alone.
std::vector<ElementPtr> TargetsOf(DTMContext& context, const ElementPtr& elementPtr,
                                  const clsDataElement& element) {
    if (IsRecordNode(element)) {
        return context.Parameters().GetElements(element.Name);
    }
    return {elementPtr};
}

bool EncodeElementValue(DPV1Stream& stream, const TransactionRequest& request, const clsDataElement& element,
                        bool bWrite) {
    if (!IsAddressedTo(request, element) || !bWrite || element.DataPosition < 0) {
        return true;
    }
    stream.SetPosition(element.DataPosition);
    return EncodeValue(stream, DPV1ValueCoding::Of(element), element.TransientValue);
}

void BuildWriteData(DTMContext& context, TransactionRequest& request, const ElementPtr& elementPtr,
                    const clsDataElement& element, bool bWrite) {
    DPV1Stream stream;
    for (const ElementPtr& targetPtr : TargetsOf(context, elementPtr, element)) {
        if (const auto target = AsDataElement(targetPtr)) {
            // A type that is not coded leaves its bytes to the other members.
            (void)EncodeElementValue(stream, request, *target, bWrite);
        }
    }
    request.Data = stream.Data();
}

// Any failure of reading the value (data too short, bytes that are no value of the type) leaves the
// element's values untouched and answers false.
bool DecodeElementValue(DTMContext& context, DPV1Stream& stream, const TransactionRequest& response,
                        clsDataElement& element) {
    if (!IsAddressedTo(response, element) || element.DataPosition < 0) {
        return true;
    }
    try {
        stream.SetPosition(element.DataPosition);
        Variant value = element.DeviceValue;
        if (!DecodeValue(stream, DPV1ValueCoding::Of(element), value)) {
            return false;
        }
        element.DeviceValue = std::move(value);
    } catch (const ComError&) {
        return false;
    }
    element.PersistentValue = Variant();
    // A value being edited in a view is kept, except while an upload replaces the whole data set.
    if ((element.StatusFlags() & sfMarkedWrite) == 0 ||
        context.OnlineParameter().TransferState() == platform::runtime::tsUpload) {
        element.TransientValue = element.DeviceValue;
    }
    return true;
}

DPV1ResponseStatus ReadResponseData(DTMContext& context, const TransactionRequest& response,
                                    const ElementPtr& elementPtr, clsDataElement& element, bool bWrite,
                                    DPV1RetryState& retryState) {
    const DPV1ResponseStatus status = EvaluateResponseStatus(context, response, element, bWrite, retryState);
    DPV1Stream stream;
    if (!bWrite) {
        stream.SetData(response.Data);
    }
    for (const ElementPtr& targetPtr : TargetsOf(context, elementPtr, element)) {
        const auto target = AsDataElement(targetPtr);
        if (!target) {
            continue;
        }
        int32_t decodeError = tecNone;
        if (bWrite) {
            if ((target->StatusFlags() & sfMarkedWrite) != 0) {
                target->ClearStatusFlag(sfMarkedWrite);
            }
        } else if (!DecodeElementValue(context, stream, response, *target) &&
                   status.transactionError == tecNone) {
            decodeError = tecLengthOrType;
        }
        if (target.get() != &element) {
            target->CmdErr = element.CmdErr;
        }
        target->StatusFlags((target->StatusFlags() & ~(sfTransErrorMask | sfRuntime)) |
                            status.transactionError | decodeError);
        context.Parameters().NotifyDataChanged(targetPtr, std::string());
    }
    return status;
}

// The error text of a code: the element's own list first, then the general list of "~/Tag".
std::string CommandErrorText(DTMContext& context, const clsDataElement& element, int32_t code) {
    std::string text = element.GetStrCommandErrorFromIndex(code);
    if (text.empty()) {
        if (const auto tag = AsDataElement(context.Parameters().GetElement("~/Tag"))) {
            text = tag->GetStrCommandErrorFromIndex(code);
        }
    }
    return text;
}

} // namespace

DPV1ResponseStatus EvaluateResponseStatus(DTMContext& context, const TransactionRequest& response,
                                          clsDataElement& element, bool bWrite, DPV1RetryState& retryState) {
    DPV1ResponseStatus status;
    const std::vector<uint8_t>& errorData = response.ErrorData;
    if (errorData.size() >= 2) {
        const int32_t code = errorData[1];
        status.transactionError = LookupDPV1ErrorCode(code).transactionError;
        if (code == dpv1ResourceBusy && retryState.BusyRetryCount < MaxBusyRetries) {
            ++retryState.BusyRetryCount;
            status.bRetry = true;
        }
        element.CmdErr = status.transactionError != tecNone ? CommandErrorText(context, element, code) : "";
    } else {
        element.CmdErr.clear();
    }
    // A taken answer ends the transaction, so the next one starts with all its repeats; otherwise a run of
    // short busy spells across many transactions would use them up.
    if (!status.bRetry) {
        retryState.BusyRetryCount = 0;
    }
    // Error data of at most three zero bytes are a success that a device spelt out.
    if ((element.ElementMode & emUpload) != 0 && bWrite) {
        status.bReadBack = errorData.size() <= 3 &&
                           std::all_of(errorData.begin(), errorData.end(), [](uint8_t b) { return b == 0; });
    }
    return status;
}

bool BuildTransactionRequest(DTMContext& context, TransactionRequest& request, bool bWrite,
                             const ElementPtr& element) {
    const auto dataElement = AsDataElement(element);
    if (!dataElement || dataElement->Slot < 0 || dataElement->Slot > 255 || dataElement->index < 0 ||
        dataElement->index > 255) {
        return false;
    }
    request.Slot = static_cast<uint8_t>(dataElement->Slot);
    request.Index = static_cast<uint8_t>(dataElement->index);
    if (bWrite) {
        BuildWriteData(context, request, element, *dataElement, bWrite);
    } else {
        request.Data.clear();
    }
    return true;
}

bool ReadTransactionResponse(DTMContext& context, TransactionRequest& response, bool bWrite,
                             const ElementPtr& element, DPV1RetryState& retryState) {
    const auto dataElement = AsDataElement(element);
    if (!dataElement || !IsAddressedTo(response, *dataElement)) {
        return false;
    }
    const DPV1ResponseStatus status =
        ReadResponseData(context, response, element, *dataElement, bWrite, retryState);
    if (status.bRetry) {
        // The busy answer is already shown on the elements until the repeated one arrives.
        context.CommManager().RetryTransaction();
    } else if ((dataElement->ElementMode & emUpload) != 0 && bWrite && status.bReadBack) {
        context.CommManager().AddRequest(element, 0, true, 0);
    }
    return true;
}

} // namespace datamodel
