// DPV1Stream: the bounds-checked byte coder of DPV1 data (big-endian integers, IEEE floats, strings, dates).
#pragma once

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::runtime {

// Raised when a read needs more bytes than the buffer holds after the position.
constexpr int32_t errDPV1Truncated = platform::com::vbObjectError + 0x2101;
// Raised when the bytes read are no value of the type (a date with month 13, for example).
constexpr int32_t errDPV1BadValue = platform::com::vbObjectError + 0x2102;

// String coding kinds (third argument of ReadString/WriteString) and date kinds.
constexpr int32_t dpv1Packed = 0; // 6-bit packed characters
constexpr int32_t dpv1Octets = 1; // 8-bit characters, Windows-1252
constexpr int32_t dpv1Date7 = 0;  // the 7-byte PROFIBUS date
constexpr int32_t dpv1Date8 = 1;  // the 7-byte PROFIBUS date followed by one reserved byte (0)

// A byte buffer and a position. Every reader and writer starts at the position and moves it past what
// it read or wrote.
//
// Outcomes: a read that would pass the end of the buffer throws ComError errDPV1Truncated and leaves
// position and buffer untouched (it never reads past the end); a value outside the range of the coded
// type throws Overflow (6) from a writer, errDPV1BadValue from a reader; writes never lack room: a write
// at or past the end grows the buffer (bytes skipped over become 0).
//
// Byte order: big-endian, the DPV1 order. rawByteOrder = true selects little-endian (the bytes as a
// little-endian host holds the value), for elements that ask for raw order.
class DPV1Stream {
public:
    DPV1Stream() = default;
    explicit DPV1Stream(std::vector<uint8_t> data) : m_Data(std::move(data)) {}

    // Replaces the buffer; the position returns to 0.
    void SetData(std::vector<uint8_t> data);
    const std::vector<uint8_t>& Data() const { return m_Data; }
    // Any position from 0 on is allowed (reads past the end then fail, writes grow the buffer);
    // a negative one raises Invalid procedure call (5).
    void SetPosition(int32_t position);
    int32_t Position() const { return static_cast<int32_t>(m_Position); }
    int32_t Length() const { return static_cast<int32_t>(m_Data.size()); }
    // Bytes left from the position to the end (0 at or past the end).
    int32_t Remaining() const;

    uint8_t ReadU8();
    void WriteU8(uint8_t value);
    // The bits of one byte selected by the mask, shifted down to bit 0 (mask 0x0C on 0b1000 gives 2).
    // A mask of 0 gives 0 and consumes the byte.
    uint8_t ReadMaskedU8(uint8_t mask);
    // Merges the value into the bits of the mask: the other bits of an existing byte are kept, a new
    // byte has them 0. Overflow (6) when the value does not fit the mask's width, so nothing is ever
    // written truncated; nothing is written then.
    void WriteMaskedU8(uint8_t value, uint8_t mask);

    int32_t ReadU16(bool rawByteOrder = false);
    void WriteU16(int32_t value, bool rawByteOrder = false);
    int32_t ReadU24(bool rawByteOrder = false);
    void WriteU24(int32_t value, bool rawByteOrder = false);
    double ReadU32(bool rawByteOrder = false);
    // A whole number 0..4294967295; a fraction is rounded half to even first.
    void WriteU32(double value, bool rawByteOrder = false);
    int16_t ReadI16(bool rawByteOrder = false);
    void WriteI16(int16_t value, bool rawByteOrder = false);
    int32_t ReadI24(bool rawByteOrder = false);
    void WriteI24(int32_t value, bool rawByteOrder = false);
    int32_t ReadI32(bool rawByteOrder = false);
    void WriteI32(int32_t value, bool rawByteOrder = false);
    // IEEE 754 single and double, big-endian. Every bit pattern reads (NaN included).
    float ReadFloat();
    void WriteFloat(float value);
    double ReadDouble();
    void WriteDouble(double value);

    // Exactly length bytes; length < 0 reads to the end of the buffer.
    std::vector<uint8_t> ReadBytes(int32_t length);
    // Writes exactly length bytes: fewer given are padded with 0, more are cut. length < 0 writes
    // all given bytes.
    void WriteBytes(const std::vector<uint8_t>& bytes, int32_t length);

    // dpv1Octets: length bytes of Windows-1252 text, returned as UTF-8 as they are (NULs and blanks
    // kept; the caller trims). dpv1Packed: length bytes holding floor(8 * length / 6) 6-bit characters
    // (0x20..0x5F, most significant bits first; codes below 0x20 stand for 0x40..0x5F).
    // length < 0 reads to the end of the buffer.
    std::string ReadString(int32_t length, int32_t kind = dpv1Octets);
    // Writes exactly length bytes: the text is cut or padded with blanks. Characters outside the
    // code page (or, packed, outside 0x20..0x5F after upper-casing) become "?". length < 0 writes the
    // whole text (packed: as many bytes as its characters need, rounded up).
    void WriteString(std::string_view text, int32_t length, int32_t kind = dpv1Octets);

    // The PROFIBUS date: milliseconds of the minute (2 bytes), minutes (bits 0-5), hours (bits 0-4;
    // bit 7 summer time, ignored), day of month (bits 0-4) with day of week (bits 5-7, 1 = Monday),
    // month, year (0-50 = 2000-2050, 51-99 = 1951-1999); kind dpv1Date8 adds one reserved byte.
    // Reads a Date variant; all-zero bytes (no time stamp yet) read as Empty. Fields out of range raise
    // errDPV1BadValue.
    platform::com::Variant ReadDate(int32_t kind = dpv1Date8);
    // The value is converted with CDate; years outside 1951-2050 raise Overflow (6).
    void WriteDate(const platform::com::Variant& value, int32_t kind = dpv1Date8);

    // The number of bytes a string of the given number of characters takes in a kind.
    static int32_t PackedByteLength(int32_t characters);

private:
    void Need(std::size_t count) const;
    void Put(const uint8_t* bytes, std::size_t count);
    uint64_t ReadUnsigned(std::size_t width, bool littleEndian);
    void WriteUnsigned(uint64_t value, std::size_t width, bool littleEndian);

    std::vector<uint8_t> m_Data;
    std::size_t m_Position = 0;
};

} // namespace platform::runtime
