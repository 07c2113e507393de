#include "platform/runtime/DPV1Stream.h"

#include "platform/com/ComError.h"
#include "platform/os/CodePage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace platform::runtime {

namespace {

constexpr const char* Source = "DPV1Stream";

[[noreturn]] void ThrowBadValue(const std::string& what) {
    throw platform::com::ComError(errDPV1BadValue, "DPV1 data holds no valid " + what + ".", Source);
}

void CheckRange(int64_t value, int64_t low, int64_t high) {
    if (value < low || value > high) {
        throw platform::com::ComError::Overflow(Source);
    }
}

std::size_t DateSize(int32_t kind) {
    if (kind == dpv1Date7) {
        return 7;
    }
    if (kind == dpv1Date8) {
        return 8;
    }
    throw platform::com::ComError::InvalidProcedureCall(Source);
}

constexpr double MillisecondsPerDay = 86400000.0;

} // namespace

void DPV1Stream::SetData(std::vector<uint8_t> data) {
    m_Data = std::move(data);
    m_Position = 0;
}

void DPV1Stream::SetPosition(int32_t position) {
    if (position < 0) {
        throw platform::com::ComError::InvalidProcedureCall(Source);
    }
    m_Position = static_cast<std::size_t>(position);
}

int32_t DPV1Stream::Remaining() const {
    return m_Position >= m_Data.size() ? 0 : static_cast<int32_t>(m_Data.size() - m_Position);
}

void DPV1Stream::Need(std::size_t count) const {
    if (m_Position > m_Data.size() || m_Data.size() - m_Position < count) {
        throw platform::com::ComError(errDPV1Truncated,
                                      "DPV1 data too short: " + std::to_string(count) +
                                          " byte(s) needed at position " + std::to_string(m_Position) +
                                          ", length " + std::to_string(m_Data.size()) + ".",
                                      Source);
    }
}

void DPV1Stream::Put(const uint8_t* bytes, std::size_t count) {
    if (m_Data.size() < m_Position + count) {
        m_Data.resize(m_Position + count, 0);
    }
    if (count != 0) {
        std::memcpy(m_Data.data() + m_Position, bytes, count);
    }
    m_Position += count;
}

uint64_t DPV1Stream::ReadUnsigned(std::size_t width, bool littleEndian) {
    Need(width);
    uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const uint64_t byte = m_Data[m_Position + i];
        value |= littleEndian ? byte << (8 * i) : byte << (8 * (width - 1 - i));
    }
    m_Position += width;
    return value;
}

void DPV1Stream::WriteUnsigned(uint64_t value, std::size_t width, bool littleEndian) {
    uint8_t bytes[8];
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t shift = littleEndian ? 8 * i : 8 * (width - 1 - i);
        bytes[i] = static_cast<uint8_t>(value >> shift);
    }
    Put(bytes, width);
}

uint8_t DPV1Stream::ReadU8() {
    return static_cast<uint8_t>(ReadUnsigned(1, false));
}

void DPV1Stream::WriteU8(uint8_t value) {
    Put(&value, 1);
}

uint8_t DPV1Stream::ReadMaskedU8(uint8_t mask) {
    uint8_t value = ReadU8();
    if (mask == 0) {
        return 0;
    }
    value &= mask;
    return static_cast<uint8_t>(value >> std::countr_zero(mask));
}

void DPV1Stream::WriteMaskedU8(uint8_t value, uint8_t mask) {
    const unsigned shift = mask == 0 ? 0 : static_cast<unsigned>(std::countr_zero(mask));
    const unsigned shifted = static_cast<unsigned>(value) << shift;
    if ((shifted & ~static_cast<unsigned>(mask)) != 0) {
        throw platform::com::ComError::Overflow(Source);
    }
    uint8_t byte = static_cast<uint8_t>(shifted);
    if (m_Position < m_Data.size()) {
        byte = static_cast<uint8_t>((m_Data[m_Position] & ~mask) | byte);
    }
    Put(&byte, 1);
}

int32_t DPV1Stream::ReadU16(bool rawByteOrder) {
    return static_cast<int32_t>(ReadUnsigned(2, rawByteOrder));
}

void DPV1Stream::WriteU16(int32_t value, bool rawByteOrder) {
    CheckRange(value, 0, 0xFFFF);
    WriteUnsigned(static_cast<uint64_t>(value), 2, rawByteOrder);
}

int32_t DPV1Stream::ReadU24(bool rawByteOrder) {
    return static_cast<int32_t>(ReadUnsigned(3, rawByteOrder));
}

void DPV1Stream::WriteU24(int32_t value, bool rawByteOrder) {
    CheckRange(value, 0, 0xFFFFFF);
    WriteUnsigned(static_cast<uint64_t>(value), 3, rawByteOrder);
}

double DPV1Stream::ReadU32(bool rawByteOrder) {
    return static_cast<double>(ReadUnsigned(4, rawByteOrder));
}

void DPV1Stream::WriteU32(double value, bool rawByteOrder) {
    if (!std::isfinite(value)) {
        throw platform::com::ComError::Overflow(Source);
    }
    const double rounded = std::nearbyint(value); // the default rounding mode: halves to even
    if (rounded < 0.0 || rounded > 4294967295.0) {
        throw platform::com::ComError::Overflow(Source);
    }
    WriteUnsigned(static_cast<uint64_t>(rounded), 4, rawByteOrder);
}

int16_t DPV1Stream::ReadI16(bool rawByteOrder) {
    return static_cast<int16_t>(static_cast<uint16_t>(ReadUnsigned(2, rawByteOrder)));
}

void DPV1Stream::WriteI16(int16_t value, bool rawByteOrder) {
    WriteUnsigned(static_cast<uint16_t>(value), 2, rawByteOrder);
}

int32_t DPV1Stream::ReadI24(bool rawByteOrder) {
    const auto raw = static_cast<int32_t>(ReadUnsigned(3, rawByteOrder));
    return (raw & 0x800000) != 0 ? raw - 0x1000000 : raw;
}

void DPV1Stream::WriteI24(int32_t value, bool rawByteOrder) {
    CheckRange(value, -0x800000, 0x7FFFFF);
    WriteUnsigned(static_cast<uint32_t>(value) & 0xFFFFFFu, 3, rawByteOrder);
}

int32_t DPV1Stream::ReadI32(bool rawByteOrder) {
    return static_cast<int32_t>(static_cast<uint32_t>(ReadUnsigned(4, rawByteOrder)));
}

void DPV1Stream::WriteI32(int32_t value, bool rawByteOrder) {
    WriteUnsigned(static_cast<uint32_t>(value), 4, rawByteOrder);
}

float DPV1Stream::ReadFloat() {
    return std::bit_cast<float>(static_cast<uint32_t>(ReadUnsigned(4, false)));
}

void DPV1Stream::WriteFloat(float value) {
    WriteUnsigned(std::bit_cast<uint32_t>(value), 4, false);
}

double DPV1Stream::ReadDouble() {
    return std::bit_cast<double>(ReadUnsigned(8, false));
}

void DPV1Stream::WriteDouble(double value) {
    WriteUnsigned(std::bit_cast<uint64_t>(value), 8, false);
}

std::vector<uint8_t> DPV1Stream::ReadBytes(int32_t length) {
    const std::size_t count =
        length < 0 ? static_cast<std::size_t>(Remaining()) : static_cast<std::size_t>(length);
    Need(count);
    std::vector<uint8_t> bytes(m_Data.begin() + static_cast<std::ptrdiff_t>(m_Position),
                               m_Data.begin() + static_cast<std::ptrdiff_t>(m_Position + count));
    m_Position += count;
    return bytes;
}

void DPV1Stream::WriteBytes(const std::vector<uint8_t>& bytes, int32_t length) {
    if (length < 0) {
        Put(bytes.data(), bytes.size());
        return;
    }
    std::vector<uint8_t> exact(static_cast<std::size_t>(length), 0);
    std::copy_n(bytes.begin(), std::min(bytes.size(), exact.size()), exact.begin());
    Put(exact.data(), exact.size());
}

int32_t DPV1Stream::PackedByteLength(int32_t characters) {
    return characters <= 0 ? 0 : static_cast<int32_t>((6 * static_cast<int64_t>(characters) + 7) / 8);
}

std::string DPV1Stream::ReadString(int32_t length, int32_t kind) {
    if (kind != dpv1Packed && kind != dpv1Octets) {
        throw platform::com::ComError::InvalidProcedureCall(Source);
    }
    const std::vector<uint8_t> bytes = ReadBytes(length);
    if (kind == dpv1Octets) {
        return platform::os::Cp1252ToUtf8(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    const std::size_t characters = bytes.size() * 8 / 6;
    std::string text;
    text.reserve(characters);
    for (std::size_t i = 0; i < characters; ++i) {
        unsigned code = 0;
        for (std::size_t bit = 6 * i; bit < 6 * i + 6; ++bit) {
            code = (code << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
        }
        text.push_back(static_cast<char>(code < 0x20 ? code + 0x40 : code));
    }
    return text;
}

void DPV1Stream::WriteString(std::string_view text, int32_t length, int32_t kind) {
    if (kind == dpv1Octets) {
        std::string bytes = platform::os::Utf8ToCp1252(text);
        if (length >= 0) {
            bytes.resize(static_cast<std::size_t>(length), ' ');
        }
        Put(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        return;
    }
    if (kind != dpv1Packed) {
        throw platform::com::ComError::InvalidProcedureCall(Source);
    }
    std::vector<uint8_t> codes;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t ch = 0;
        platform::os::DecodeUtf8(text, pos, ch);
        if (ch >= U'a' && ch <= U'z') {
            ch = ch - U'a' + U'A';
        }
        if (ch < 0x20 || ch > 0x5F) {
            ch = U'?';
        }
        codes.push_back(static_cast<uint8_t>(ch & 0x3F));
    }
    const std::size_t byteCount =
        length < 0 ? static_cast<std::size_t>(PackedByteLength(static_cast<int32_t>(codes.size())))
                   : static_cast<std::size_t>(length);
    const std::size_t characters = byteCount * 8 / 6;
    codes.resize(std::max(characters, codes.size()), 0x20); // blanks fill the room
    std::vector<uint8_t> bytes(byteCount, 0);
    for (std::size_t i = 0; i < characters; ++i) {
        for (std::size_t b = 0; b < 6; ++b) {
            if ((codes[i] >> (5 - b)) & 1u) {
                const std::size_t bit = 6 * i + b;
                bytes[bit / 8] = static_cast<uint8_t>(bytes[bit / 8] | (0x80u >> (bit % 8)));
            }
        }
    }
    Put(bytes.data(), bytes.size());
}

platform::com::Variant DPV1Stream::ReadDate(int32_t kind) {
    const std::size_t size = DateSize(kind);
    Need(size);
    const uint8_t* b = m_Data.data() + m_Position;
    if (std::all_of(b, b + 7, [](uint8_t byte) { return byte == 0; })) {
        m_Position += size;
        return {};
    }
    const int milliseconds = (b[0] << 8) | b[1];
    const int minute = b[2] & 0x3F;
    const int hour = b[3] & 0x1F;
    const int day = b[4] & 0x1F;
    const int month = b[5] & 0x3F;
    const int year = b[6] & 0x7F;
    if (milliseconds > 59999 || minute > 59 || hour > 23 || day < 1 || month < 1 || month > 12 || year > 99) {
        ThrowBadValue("date");
    }
    double serial = 0;
    try {
        serial = platform::com::MakeDate(
            {.year = year <= 50 ? 2000 + year : 1900 + year, .month = month, .day = day});
    } catch (const platform::com::ComError&) {
        ThrowBadValue("date"); // a day the month does not have
    }
    serial += (hour * 3600000.0 + minute * 60000.0 + milliseconds) / MillisecondsPerDay;
    m_Position += size;
    return platform::com::Variant::Date(serial);
}

void DPV1Stream::WriteDate(const platform::com::Variant& value, int32_t kind) {
    const std::size_t size = DateSize(kind);
    const double serial = platform::com::CDate(value).AsDate();
    double days = std::floor(serial);
    auto msOfDay = static_cast<int64_t>(std::llround((serial - days) * MillisecondsPerDay));
    if (msOfDay >= static_cast<int64_t>(MillisecondsPerDay)) {
        days += 1;
        msOfDay = 0;
    }
    const platform::com::DateParts parts = platform::com::SplitDate(days);
    if (parts.year < 1951 || parts.year > 2050) {
        throw platform::com::ComError::Overflow(Source);
    }
    const auto dayNumber = static_cast<int64_t>(days);
    const int weekday =
        static_cast<int>(((dayNumber + 5) % 7 + 7) % 7) + 1; // 1 = Monday; day 0 was a Saturday
    const int hour = static_cast<int>(msOfDay / 3600000);
    const int minute = static_cast<int>(msOfDay / 60000 % 60);
    const int msOfMinute = static_cast<int>(msOfDay % 60000);
    uint8_t bytes[8] = {
        static_cast<uint8_t>(msOfMinute >> 8),
        static_cast<uint8_t>(msOfMinute & 0xFF),
        static_cast<uint8_t>(minute),
        static_cast<uint8_t>(hour),
        static_cast<uint8_t>((weekday << 5) | parts.day),
        static_cast<uint8_t>(parts.month),
        static_cast<uint8_t>(parts.year % 100),
        0,
    };
    Put(bytes, size);
}

} // namespace platform::runtime
