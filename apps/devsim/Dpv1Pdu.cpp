#include "apps/devsim/Dpv1Pdu.h"

#include <stdexcept>

namespace devsim {

namespace {

struct ErrorCodeName {
    uint8_t code;
    std::string_view text;
};

constexpr ErrorCodeName ErrorCodeNames[] = {
    {0xA0, "read error"},
    {0xA1, "write error"},
    {0xA2, "module failure"},
    {0xA8, "version conflict"},
    {0xA9, "feature not supported"},
    {0xB0, "invalid index"},
    {0xB1, "write length error"},
    {0xB2, "invalid slot"},
    {0xB3, "type conflict"},
    {0xB4, "invalid area"},
    {0xB5, "state conflict"},
    {0xB6, "access denied"},
    {0xB7, "invalid range"},
    {0xB8, "invalid parameter"},
    {0xB9, "invalid type"},
    {0xC0, "read constraint conflict"},
    {0xC1, "write constraint conflict"},
    {0xC2, "resource busy"},
    {0xC3, "resource unavailable"},
};

// Reads fields from a span; every read checks the bytes left first and reports a short telegram
// instead of touching memory past it.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : m_Bytes(bytes) {}
    bool Has(std::size_t count) const { return m_Bytes.size() - m_Position >= count; }
    std::size_t Left() const { return m_Bytes.size() - m_Position; }
    uint8_t U8() { return m_Bytes[m_Position++]; }
    uint16_t U16() {
        uint16_t value = static_cast<uint16_t>((m_Bytes[m_Position] << 8) | m_Bytes[m_Position + 1]);
        m_Position += 2;
        return value;
    }
    std::vector<uint8_t> Bytes(std::size_t count) {
        std::vector<uint8_t> out(m_Bytes.begin() + static_cast<std::ptrdiff_t>(m_Position),
                                 m_Bytes.begin() + static_cast<std::ptrdiff_t>(m_Position + count));
        m_Position += count;
        return out;
    }
    void Skip(std::size_t count) { m_Position += count; }

private:
    std::span<const uint8_t> m_Bytes;
    std::size_t m_Position = 0;
};

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

uint8_t DataLength(const std::vector<uint8_t>& data) {
    if (data.size() > dpv1MaxDataLength) {
        throw std::length_error("DPV1 data longer than 240 bytes");
    }
    return static_cast<uint8_t>(data.size());
}

template <class T> PduDecoded<T> Fail(PduDecodeError error) {
    return {std::nullopt, error};
}

// The initiate telegram's fixed part after the function number, in both directions:
// request: 3 reserved bytes, Send_Timeout, Features_Supported (2), Profile_Features_Supported (2),
// Profile_Ident_Number (2), S_Type, S_Len, D_Type, D_Len, then S_Len + D_Len address bytes.
constexpr std::size_t InitiateRequestFixed = 15;
// response: Max_Len_Data_Unit, Features_Supported (2), Profile_Features_Supported (2),
// Profile_Ident_Number (2), S_Type, S_Len, D_Type, D_Len, then the address bytes.
constexpr std::size_t InitiateResponseFixed = 11;

// Checks the address part that closes an initiate telegram: S_Len and D_Len bytes, nothing after.
std::optional<PduDecodeError> CheckAddresses(Reader& reader, uint8_t sourceLength,
                                             uint8_t destinationLength) {
    std::size_t need = std::size_t{sourceLength} + destinationLength;
    if (!reader.Has(need)) {
        return PduDecodeError::Truncated;
    }
    reader.Skip(need);
    if (reader.Left() != 0) {
        return PduDecodeError::TrailingBytes;
    }
    return std::nullopt;
}

} // namespace

std::string_view Dpv1ErrorCodeText(uint8_t errorCode1) {
    for (const auto& row : ErrorCodeNames) {
        if (row.code == errorCode1) {
            return row.text;
        }
    }
    return "unknown error code";
}

std::vector<uint8_t> EncodeRequest(const Dpv1Request& request) {
    std::vector<uint8_t> out;
    if (const auto* initiate = std::get_if<Dpv1InitiateRequest>(&request)) {
        out = {dpv1fnInitiate, 0, 0, 0};
        PutU16(out, initiate->sendTimeout);
        PutU16(out, 0x0001); // features: DPV1 read and write
        PutU16(out, 0);
        PutU16(out, 0);
        out.insert(out.end(), {0, 0, 0, 0}); // no source and no destination address
    } else if (const auto* read = std::get_if<Dpv1ReadRequest>(&request)) {
        out = {dpv1fnRead, read->slot, read->index, read->length};
    } else if (const auto* write = std::get_if<Dpv1WriteRequest>(&request)) {
        out = {dpv1fnWrite, write->slot, write->index, DataLength(write->data)};
        out.insert(out.end(), write->data.begin(), write->data.end());
    } else {
        const auto& abort = std::get<Dpv1Abort>(request);
        out = {dpv1fnAbort, abort.subnet, abort.reason};
        PutU16(out, abort.detail);
    }
    return out;
}

std::vector<uint8_t> EncodeResponse(const Dpv1Response& response) {
    std::vector<uint8_t> out;
    if (const auto* initiate = std::get_if<Dpv1InitiateResponse>(&response)) {
        out = {dpv1fnInitiate, initiate->maxLenDataUnit};
        PutU16(out, 0x0001);
        PutU16(out, 0);
        PutU16(out, 0);
        out.insert(out.end(), {0, 0, 0, 0});
    } else if (const auto* read = std::get_if<Dpv1ReadResponse>(&response)) {
        out = {dpv1fnRead, read->slot, read->index, DataLength(read->data)};
        out.insert(out.end(), read->data.begin(), read->data.end());
    } else if (const auto* write = std::get_if<Dpv1WriteResponse>(&response)) {
        out = {dpv1fnWrite, write->slot, write->index, write->length};
    } else if (const auto* error = std::get_if<Dpv1ErrorResponse>(&response)) {
        out = {static_cast<uint8_t>(error->function | dpv1fnErrorBit), error->error.errorDecode,
               error->error.errorCode1, error->error.errorCode2};
    } else {
        const auto& abort = std::get<Dpv1Abort>(response);
        out = {dpv1fnAbort, abort.subnet, abort.reason};
        PutU16(out, abort.detail);
    }
    return out;
}

PduDecoded<Dpv1Request> DecodeRequest(std::span<const uint8_t> bytes) {
    using Result = PduDecoded<Dpv1Request>;
    Reader reader(bytes);
    if (!reader.Has(1)) {
        return Fail<Dpv1Request>(PduDecodeError::Empty);
    }
    uint8_t function = reader.U8();
    switch (function) {
    case dpv1fnInitiate: {
        if (!reader.Has(InitiateRequestFixed)) {
            return Fail<Dpv1Request>(PduDecodeError::Truncated);
        }
        reader.Skip(3);
        Dpv1InitiateRequest initiate{.sendTimeout = reader.U16()};
        reader.Skip(6);
        reader.Skip(1);
        uint8_t sourceLength = reader.U8();
        reader.Skip(1);
        uint8_t destinationLength = reader.U8();
        if (auto error = CheckAddresses(reader, sourceLength, destinationLength)) {
            return Fail<Dpv1Request>(*error);
        }
        return Result{initiate, {}};
    }
    case dpv1fnRead: {
        if (!reader.Has(3)) {
            return Fail<Dpv1Request>(PduDecodeError::Truncated);
        }
        Dpv1ReadRequest read{reader.U8(), reader.U8(), reader.U8()};
        if (reader.Left() != 0) {
            return Fail<Dpv1Request>(PduDecodeError::TrailingBytes);
        }
        return Result{read, {}};
    }
    case dpv1fnWrite: {
        if (!reader.Has(3)) {
            return Fail<Dpv1Request>(PduDecodeError::Truncated);
        }
        Dpv1WriteRequest write;
        write.slot = reader.U8();
        write.index = reader.U8();
        uint8_t length = reader.U8();
        if (!reader.Has(length)) {
            return Fail<Dpv1Request>(PduDecodeError::Truncated);
        }
        write.data = reader.Bytes(length);
        if (reader.Left() != 0) {
            return Fail<Dpv1Request>(PduDecodeError::TrailingBytes);
        }
        return Result{std::move(write), {}};
    }
    case dpv1fnAbort: {
        if (!reader.Has(4)) {
            return Fail<Dpv1Request>(PduDecodeError::Truncated);
        }
        Dpv1Abort abort{.subnet = reader.U8(), .reason = reader.U8(), .detail = reader.U16()};
        if (reader.Left() != 0) {
            return Fail<Dpv1Request>(PduDecodeError::TrailingBytes);
        }
        return Result{abort, {}};
    }
    default:
        return Fail<Dpv1Request>(PduDecodeError::UnknownFunction);
    }
}

PduDecoded<Dpv1Response> DecodeResponse(std::span<const uint8_t> bytes) {
    using Result = PduDecoded<Dpv1Response>;
    Reader reader(bytes);
    if (!reader.Has(1)) {
        return Fail<Dpv1Response>(PduDecodeError::Empty);
    }
    uint8_t function = reader.U8();
    if ((function & dpv1fnErrorBit) != 0) {
        uint8_t base = static_cast<uint8_t>(function & ~dpv1fnErrorBit);
        if (base != dpv1fnInitiate && base != dpv1fnRead && base != dpv1fnWrite) {
            return Fail<Dpv1Response>(PduDecodeError::UnknownFunction);
        }
        if (!reader.Has(3)) {
            return Fail<Dpv1Response>(PduDecodeError::Truncated);
        }
        Dpv1ErrorResponse error{.function = base, .error = {reader.U8(), reader.U8(), reader.U8()}};
        if (reader.Left() != 0) {
            return Fail<Dpv1Response>(PduDecodeError::TrailingBytes);
        }
        return Result{error, {}};
    }
    switch (function) {
    case dpv1fnInitiate: {
        if (!reader.Has(InitiateResponseFixed)) {
            return Fail<Dpv1Response>(PduDecodeError::Truncated);
        }
        Dpv1InitiateResponse initiate{.maxLenDataUnit = reader.U8()};
        reader.Skip(6);
        reader.Skip(1);
        uint8_t sourceLength = reader.U8();
        reader.Skip(1);
        uint8_t destinationLength = reader.U8();
        if (auto error = CheckAddresses(reader, sourceLength, destinationLength)) {
            return Fail<Dpv1Response>(*error);
        }
        return Result{initiate, {}};
    }
    case dpv1fnRead: {
        if (!reader.Has(3)) {
            return Fail<Dpv1Response>(PduDecodeError::Truncated);
        }
        Dpv1ReadResponse read;
        read.slot = reader.U8();
        read.index = reader.U8();
        uint8_t length = reader.U8();
        if (!reader.Has(length)) {
            return Fail<Dpv1Response>(PduDecodeError::Truncated);
        }
        read.data = reader.Bytes(length);
        if (reader.Left() != 0) {
            return Fail<Dpv1Response>(PduDecodeError::TrailingBytes);
        }
        return Result{std::move(read), {}};
    }
    case dpv1fnWrite: {
        if (!reader.Has(3)) {
            return Fail<Dpv1Response>(PduDecodeError::Truncated);
        }
        Dpv1WriteResponse write{reader.U8(), reader.U8(), reader.U8()};
        if (reader.Left() != 0) {
            return Fail<Dpv1Response>(PduDecodeError::TrailingBytes);
        }
        return Result{write, {}};
    }
    case dpv1fnAbort: {
        if (!reader.Has(4)) {
            return Fail<Dpv1Response>(PduDecodeError::Truncated);
        }
        Dpv1Abort abort{.subnet = reader.U8(), .reason = reader.U8(), .detail = reader.U16()};
        if (reader.Left() != 0) {
            return Fail<Dpv1Response>(PduDecodeError::TrailingBytes);
        }
        return Result{abort, {}};
    }
    default:
        return Fail<Dpv1Response>(PduDecodeError::UnknownFunction);
    }
}

} // namespace devsim
