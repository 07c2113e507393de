// Fuzz target: arbitrary DPV1 response data and error bytes decoded into a small model that holds an element
// of every value type and records whose members share bytes; also codes write requests from byte arrays of
// any length. Every element must end in a defined state: a device value of its type's kind, a known
// transaction error code, no edit mark after a write response.
#include "datamodel/DPV1Coding.h"

#include "datamodel/DataElementTypes.h"
#include "datamodel/clsDataElement.h"
#include "platform/com/ComError.h"
#include "platform/runtime/CommManager.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/OnlineParameter.h"
#include "platform/runtime/Parameters.h"
#include "platform/runtime/TransactionRequest.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using datamodel::clsDataElement;
using platform::com::Variant;
using platform::com::VarType;
using namespace datamodel;

struct Row {
    const char* name;
    int32_t valueType;
    int32_t length;
    int16_t index;
    int16_t position;
    uint8_t mask = 255;
    bool raw = false;
    bool packed = false;
};

// Single elements on indexes 20.., two records on 60 and 61.
const Row Rows[] = {
    {"PHYS/BYTES", vtByteArray, 4, 20, 0},
    {"PHYS/RAW_BYTES", vtByteArray, 3, 21, 1, 255, true},
    {"PHYS/U8", vtUnsigned8, 1, 22, 0},
    {"PHYS/U16", vtUnsigned16, 2, 23, 0},
    {"PHYS/U16_RAW", vtUnsigned16, 2, 24, 0, 255, true},
    {"PHYS/U24", vtUnsigned24, 3, 25, 0},
    {"PHYS/I16", vtInteger16, 2, 26, 0},
    {"PHYS/I24", vtInteger24, 3, 27, 0},
    {"PHYS/I32", vtInteger32, 4, 28, 0},
    {"PHYS/FLOAT", vtFloat, 4, 29, 0},
    {"PHYS/DOUBLE", vtDouble, 8, 30, 0},
    {"PHYS/BOOL", vtBoolean, 1, 31, 0},
    {"PHYS/DATE", vtDate, 8, 32, 0},
    {"PHYS/TIME_OF_DAY", vtTimeOfDay, 8, 33, 0},
    {"PHYS/TIME_DIFF", vtTimeDifference, 17, 34, 0},
    {"PHYS/TEXT", vtString, 8, 35, 0},
    {"PHYS/PACKED", vtString, 8, 36, 0, 255, false, true},
    {"PHYS/ANY_LENGTH_TEXT", vtString, -1, 37, 2},
    {"PHYS/DECIMAL", vtDecimal, 0, 38, 0},
    {"PHYS/U32", vtUnsigned32, 4, 39, 0},
    {"PHYS/UNKNOWN_TYPE", 99, 4, 40, 0},
    {"FUNC/1/AI/SIMULATE/", vtRecord, 0, 60, -1},
    {"FUNC/1/AI/SIMULATE/StatusQuality", vtUnsigned8, 1, 60, 0, 252},
    {"FUNC/1/AI/SIMULATE/StatusLimit", vtUnsigned8, 1, 60, 0, 3},
    {"FUNC/1/AI/SIMULATE/Value", vtFloat, 4, 60, 1},
    {"FUNC/1/AI/SIMULATE/Enabled", vtUnsigned8, 1, 60, 5},
    {"FUNC/1/AI/ALARM/", vtRecord, 0, 61, -1},
    {"FUNC/1/AI/ALARM/Unacknowledged", vtUnsigned8, 1, 61, 0},
    {"FUNC/1/AI/ALARM/TimeStamp", vtDate, 8, 61, 2},
    {"FUNC/1/AI/ALARM/Subcode", vtUnsigned16, 2, 61, 10},
    {"FUNC/1/AI/ALARM/Value", vtFloat, 4, 61, 12},
    {"FUNC/1/AI/ALARM/Text", vtString, 4, 61, 16},
};

[[noreturn]] void Fail(const char* what, const std::string& name) {
    std::fprintf(stderr, "undefined state: %s of %s\n", what, name.c_str());
    std::abort();
}

bool IsKnownTransactionError(int32_t code) {
    if (code == tecNone || code == tecLengthOrType || code == tecUnknown) {
        return true;
    }
    for (const DPV1ErrorCodeInfo& row : DPV1ErrorCodes()) {
        if (row.transactionError == code) {
            return true;
        }
    }
    return false;
}

// The kinds a device value of the type may have; Empty stays possible (never read, or no time stamp).
bool HasKindOfType(const clsDataElement& element) {
    const Variant& v = element.DeviceValue;
    if (v.IsEmpty()) {
        return true;
    }
    switch (element.ValueType) {
    case vtByteArray:
        return v.Type() == VarType::ByteArray && v.ElementCount() == element.ValueTypeLength;
    case vtUnsigned8:
    case vtBoolean:
        return v.Type() == VarType::Byte;
    case vtUnsigned16:
    case vtUnsigned24:
    case vtInteger24:
    case vtInteger32:
        return v.Type() == VarType::Long;
    case vtInteger16:
        return v.Type() == VarType::Integer;
    case vtFloat:
        return v.Type() == VarType::Single;
    case vtDate:
    case vtTimeOfDay:
        return v.Type() == VarType::Date;
    case vtString:
        return v.Type() == VarType::String && v.AsString().find('\0') == std::string::npos;
    case vtUnsigned32:
        return v.Type() == VarType::Double && v.AsDouble() >= 0 && v.AsDouble() <= 4294967295.0;
    default:
        return false; // never decoded, so it must still be Empty
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    // Byte 0: which element is answered first, write or read, edit mark, upload running.
    // Byte 1: number of error bytes (0..4) that follow; the rest is the response data.
    const uint8_t control = data[0];
    const std::size_t errorLength = std::min<std::size_t>(data[1] % 5, size - 2);
    const std::vector<uint8_t> errorData(data + 2, data + 2 + errorLength);
    const std::vector<uint8_t> responseData(data + 2 + errorLength, data + size);
    const bool bWrite = (control & 0x20) != 0;

    platform::runtime::DTMContext context;
    auto tag = std::make_shared<clsDataElement>();
    tag->Name = "~/Tag";
    tag->ValueType = vtString;
    tag->CmdErrList = "182:access denied|194:busy|none:no key";
    context.Parameters().Add(tag);
    std::vector<std::shared_ptr<clsDataElement>> elements;
    for (const Row& row : Rows) {
        auto element = std::make_shared<clsDataElement>();
        element->Name = row.name;
        element->ValueType = row.valueType;
        element->ValueTypeLength = row.length;
        element->Slot = 0;
        element->index = row.index;
        element->DataPosition = row.position;
        element->AccessMask = row.mask;
        element->RawByteOrder = row.raw;
        element->bPackedCoding = row.packed;
        element->ElementMode = emUpload | emDownload;
        element->SetStatusFlag(sfRuntime);
        if ((control & 0x40) != 0) {
            element->SetStatusFlag(sfMarkedWrite);
        }
        context.Parameters().Add(element);
        elements.push_back(element);
    }
    context.OnlineParameter().TransferState((control & 0x80) != 0 ? platform::runtime::tsUpload
                                                                  : platform::runtime::tsIdle);

    datamodel::DPV1RetryState retry;
    const std::size_t first = (control & 0x1F) % elements.size();
    for (std::size_t n = 0; n < elements.size(); ++n) {
        const auto& element = elements[(first + n) % elements.size()];
        platform::runtime::TransactionRequest response;
        response.Slot = 0;
        response.Index = static_cast<uint8_t>(element->index);
        response.Data = responseData;
        response.ErrorData = errorData;
        if (!datamodel::ReadTransactionResponse(context, response, bWrite, element, retry)) {
            Fail("response refused", element->Name);
        }
        if (retry.BusyRetryCount < 0 || retry.BusyRetryCount > datamodel::MaxBusyRetries) {
            Fail("busy count", element->Name);
        }
    }
    // A response for an address nobody has is refused.
    platform::runtime::TransactionRequest stray;
    stray.Slot = 9;
    stray.Data = responseData;
    if (datamodel::ReadTransactionResponse(context, stray, bWrite, elements[0], retry)) {
        Fail("stray response taken", elements[0]->Name);
    }

    for (const auto& element : elements) {
        const int32_t flags = element->StatusFlags();
        if (!IsKnownTransactionError(flags & sfTransErrorMask)) {
            Fail("transaction error code", element->Name);
        }
        if ((flags & sfRuntime) != 0 || (bWrite && (flags & sfMarkedWrite) != 0)) {
            Fail("flags", element->Name);
        }
        if (!HasKindOfType(*element)) {
            Fail("device value", element->Name);
        }
    }

    // Write side: byte arrays of any length and member values from the input are coded at their length
    // or refused with a conversion error.
    for (const auto& element : elements) {
        const std::size_t count = responseData.empty() ? 0 : responseData[0] % 9;
        const std::vector<uint8_t> bytes(
            responseData.begin(),
            responseData.begin() + static_cast<std::ptrdiff_t>(std::min(count, responseData.size())));
        element->TransientValue = element->ValueType == vtByteArray
                                      ? Variant::ByteArray(bytes)
                                      : Variant::Long(bytes.empty() ? 0 : static_cast<int32_t>(bytes.back()));
        platform::runtime::TransactionRequest request;
        try {
            if (!datamodel::BuildTransactionRequest(context, request, true, element)) {
                Fail("request not addressed", element->Name);
            }
        } catch (const platform::com::ComError&) {
            continue;
        }
        if (element->ValueType == vtByteArray &&
            request.Data.size() !=
                static_cast<std::size_t>(element->DataPosition + element->ValueTypeLength)) {
            Fail("byte array length", element->Name);
        }
    }
    return 0;
}
