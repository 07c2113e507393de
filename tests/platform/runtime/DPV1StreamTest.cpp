#include "platform/runtime/DPV1Stream.h"

#include "platform/com/ComError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace platform::runtime {
namespace {

using Bytes = std::vector<uint8_t>;

// One coder pair: the writer produces exactly the bytes, the reader gives back the value from them and
// consumes them all; the bytes minus their last one must fail as truncated.
struct CodecCase {
    const char* title;
    Bytes bytes;
    std::function<void(DPV1Stream&)> write;
    // Reads and compares; answers a description of the mismatch, empty when the value is right.
    std::function<std::string(DPV1Stream&)> readAndCheck;
};

template <class T>
std::function<std::string(DPV1Stream&)> Expect(std::function<T(DPV1Stream&)> read, T expected) {
    return [read, expected](DPV1Stream& stream) -> std::string {
        const T value = read(stream);
        if (value == expected) {
            return {};
        }
        if constexpr (std::is_same_v<T, std::string>) {
            return "got \"" + value + "\"";
        } else if constexpr (std::is_arithmetic_v<T>) {
            return "got " + std::to_string(value);
        } else {
            return "wrong value";
        }
    };
}

std::vector<CodecCase> Cases() {
    return {
        {"U8",
         {0xA5},
         [](DPV1Stream& s) { s.WriteU8(0xA5); },
         Expect<uint8_t>([](DPV1Stream& s) { return s.ReadU8(); }, 0xA5)},
        {"U16 big-endian",
         {0x12, 0x34}, // high byte first
         [](DPV1Stream& s) { s.WriteU16(0x1234); },
         Expect<int32_t>([](DPV1Stream& s) { return s.ReadU16(); }, 0x1234)},
        {"U16 raw order",
         {0x34, 0x12}, // low byte first
         [](DPV1Stream& s) { s.WriteU16(0x1234, true); },
         Expect<int32_t>([](DPV1Stream& s) { return s.ReadU16(true); }, 0x1234)},
        {"U24",
         {0xAB, 0xCD, 0xEF},
         [](DPV1Stream& s) { s.WriteU24(0xABCDEF); },
         Expect<int32_t>([](DPV1Stream& s) { return s.ReadU24(); }, 0xABCDEF)},
        {"U32 above the 32-bit signed range",
         {0xFF, 0xFF, 0xFF, 0xFE},
         [](DPV1Stream& s) { s.WriteU32(4294967294.0); },
         Expect<double>([](DPV1Stream& s) { return s.ReadU32(); }, 4294967294.0)},
        {"U32 raw order",
         {0x04, 0x03, 0x02, 0x01},
         [](DPV1Stream& s) { s.WriteU32(0x01020304, true); },
         Expect<double>([](DPV1Stream& s) { return s.ReadU32(true); }, 16909060.0)},
        {"I16 negative",
         {0xFF, 0xFE},
         [](DPV1Stream& s) { s.WriteI16(-2); },
         Expect<int16_t>([](DPV1Stream& s) { return s.ReadI16(); }, -2)},
        {"I24 negative, sign-extended",
         {0x80, 0x00, 0x00}, // most negative 24-bit value
         [](DPV1Stream& s) { s.WriteI24(-8388608); },
         Expect<int32_t>([](DPV1Stream& s) { return s.ReadI24(); }, -8388608)},
        {"I32",
         {0x80, 0x00, 0x00, 0x01},
         [](DPV1Stream& s) { s.WriteI32(INT32_MIN + 1); },
         Expect<int32_t>([](DPV1Stream& s) { return s.ReadI32(); }, INT32_MIN + 1)},
        {"Float 12.5",
         {0x41, 0x48, 0x00, 0x00}, // sign 0, exponent 130, mantissa 0x480000
         [](DPV1Stream& s) { s.WriteFloat(12.5f); },
         Expect<float>([](DPV1Stream& s) { return s.ReadFloat(); }, 12.5f)},
        {"Double -0.5",
         {0xBF, 0xE0, 0, 0, 0, 0, 0, 0},
         [](DPV1Stream& s) { s.WriteDouble(-0.5); },
         Expect<double>([](DPV1Stream& s) { return s.ReadDouble(); }, -0.5)},
        {"Bytes padded to the length",
         {0x01, 0x02, 0x00}, // two given, one zero added
         [](DPV1Stream& s) {
             s.WriteBytes({0x01, 0x02}, 3);
         },
         Expect<Bytes>([](DPV1Stream& s) { return s.ReadBytes(3); }, Bytes{0x01, 0x02, 0x00})},
        {"String padded with blanks",
         {'A', 'b', 0xE4, ' ', ' '}, // "Abä" in Windows-1252, then two blanks
         [](DPV1Stream& s) { s.WriteString("Ab\xC3\xA4", 5); },
         Expect<std::string>([](DPV1Stream& s) { return s.ReadString(5); }, "Ab\xC3\xA4  ")},
        {"String cut to the length",
         {'A', 'B', 'C'},
         [](DPV1Stream& s) { s.WriteString("ABCDEF", 3); },
         Expect<std::string>([](DPV1Stream& s) { return s.ReadString(3); }, "ABC")},
        {"Packed string, 4 characters in 3 bytes",
         // 'A'=000001 'B'=000010 ' '=100000 '9'=111001 -> 00000100 00101000 00111001
         {0x04, 0x28, 0x39},
         [](DPV1Stream& s) { s.WriteString("ab 9", 3, dpv1Packed); },
         Expect<std::string>([](DPV1Stream& s) { return s.ReadString(3, dpv1Packed); }, "AB 9")},
        {"Date 2024-02-29 13:45:30.250, a Thursday",
         {0x76, 0x2A, // 30250 ms of the minute
          0x2D,       // minute 45
          0x0D,       // hour 13
          0x9D,       // day of week 4 (bits 5-7) | day 29
          0x02,       // February
          0x18,       // year 24 -> 2024
          0x00},      // reserved
         [](DPV1Stream& s) {
             s.WriteDate(com::Variant::Date(
                 com::MakeDate(
                     {.year = 2024, .month = 2, .day = 29, .hour = 13, .minute = 45, .second = 30}) +
                 250.0 / 86400000.0));
         },
         [](DPV1Stream& s) -> std::string {
             const com::Variant date = s.ReadDate();
             const com::DateParts parts = com::SplitDate(date.AsDate());
             const double ms = std::round((date.AsDate() - std::floor(date.AsDate())) * 86400000.0);
             if (parts.year != 2024 || parts.month != 2 || parts.day != 29 || ms != 49530250.0) {
                 return "wrong date";
             }
             return {};
         }},
        {"Date 7-byte form, 1999-12-31 00:00",
         {0x00, 0x00, 0x00, 0x00, 0xBF /* Friday 5 | day 31 */, 0x0C, 0x63 /* 99 -> 1999 */},
         [](DPV1Stream& s) {
             s.WriteDate(com::Variant::Date(com::MakeDate({.year = 1999, .month = 12, .day = 31})),
                         dpv1Date7);
         },
         [](DPV1Stream& s) -> std::string {
             return s.ReadDate(dpv1Date7).AsDate() == com::MakeDate({.year = 1999, .month = 12, .day = 31})
                        ? ""
                        : "wrong date";
         }},
    };
}

TEST(DPV1Stream, EncodeDecodePairs) {
    for (const CodecCase& c : Cases()) {
        SCOPED_TRACE(c.title);
        DPV1Stream writer;
        c.write(writer);
        EXPECT_EQ(writer.Data(), c.bytes);
        EXPECT_EQ(writer.Position(), static_cast<int32_t>(c.bytes.size()));

        DPV1Stream reader(c.bytes);
        EXPECT_EQ(c.readAndCheck(reader), "");
        EXPECT_EQ(reader.Position(), static_cast<int32_t>(c.bytes.size()));

        // One byte short: a distinct failure, and the position does not move.
        DPV1Stream shortReader(Bytes(c.bytes.begin(), c.bytes.end() - 1));
        try {
            c.readAndCheck(shortReader);
            ADD_FAILURE() << "a truncated read succeeded";
        } catch (const com::ComError& error) {
            EXPECT_EQ(error.Number(), errDPV1Truncated);
            EXPECT_EQ(shortReader.Position(), 0);
        }
    }
}

TEST(DPV1Stream, WritesAtAPositionGrowTheBufferAndKeepWhatIsThere) {
    DPV1Stream stream({0xAA, 0xBB});
    stream.SetPosition(4);
    stream.WriteU16(0x0102);
    EXPECT_EQ(stream.Data(), (Bytes{0xAA, 0xBB, 0x00, 0x00, 0x01, 0x02})); // the gap is zero
    stream.SetPosition(1);
    stream.WriteU8(0xCC);
    EXPECT_EQ(stream.Data(), (Bytes{0xAA, 0xCC, 0x00, 0x00, 0x01, 0x02}));
    EXPECT_EQ(stream.Length(), 6);
    EXPECT_THROW(stream.SetPosition(-1), com::ComError);

    stream.SetPosition(7); // past the end: reading fails, nothing is read
    EXPECT_EQ(stream.Remaining(), 0);
    EXPECT_THROW(stream.ReadBytes(-1), com::ComError);
    stream.SetPosition(4);
    EXPECT_EQ(stream.ReadBytes(-1), (Bytes{0x01, 0x02}));
}

TEST(DPV1Stream, MaskedBytesShareOneByte) {
    // Two record members at the same position: quality in bits 2-7 (mask 0xFC), limit in bits 0-1.
    DPV1Stream stream;
    stream.WriteMaskedU8(32, 0xFC); // 32 << 2 = 0x80
    stream.SetPosition(0);
    stream.WriteMaskedU8(2, 0x03);
    EXPECT_EQ(stream.Data(), (Bytes{0x82}));

    DPV1Stream reader(Bytes{0x81});
    EXPECT_EQ(reader.ReadMaskedU8(0xFC), 32);
    reader.SetPosition(0);
    EXPECT_EQ(reader.ReadMaskedU8(0x03), 1);

    struct Misfit {
        uint8_t value;
        uint8_t mask;
    };
    // Values wider than their mask: never written truncated.
    for (const Misfit& m : {Misfit{64, 0xFC}, Misfit{5, 0x03}, Misfit{0x12, 0xF0}, Misfit{1, 0x00}}) {
        DPV1Stream target(Bytes{0x55});
        EXPECT_THROW(target.WriteMaskedU8(m.value, m.mask), com::ComError)
            << int(m.value) << "/" << int(m.mask);
        EXPECT_EQ(target.Data(), (Bytes{0x55}));
        EXPECT_EQ(target.Position(), 0);
    }
}

TEST(DPV1Stream, WritersRefuseValuesOutsideTheirType) {
    const std::vector<std::pair<const char*, std::function<void(DPV1Stream&)>>> cases = {
        {"U16 -1", [](DPV1Stream& s) { s.WriteU16(-1); }},
        {"U16 65536", [](DPV1Stream& s) { s.WriteU16(65536); }},
        {"U24 2^24", [](DPV1Stream& s) { s.WriteU24(0x1000000); }},
        {"I24 2^23", [](DPV1Stream& s) { s.WriteI24(0x800000); }},
        {"U32 2^32", [](DPV1Stream& s) { s.WriteU32(4294967296.0); }},
        {"U32 -1", [](DPV1Stream& s) { s.WriteU32(-1.0); }},
        {"U32 NaN", [](DPV1Stream& s) { s.WriteU32(std::nan("")); }},
        {"Date 1950",
         [](DPV1Stream& s) {
             s.WriteDate(com::Variant::Date(com::MakeDate({.year = 1950, .month = 6, .day = 1})));
         }},
    };
    for (const auto& [title, write] : cases) {
        DPV1Stream stream;
        try {
            write(stream);
            ADD_FAILURE() << title << " accepted";
        } catch (const com::ComError& error) {
            EXPECT_EQ(error.Number(), com::errOverflow) << title;
        }
        EXPECT_EQ(stream.Length(), 0) << title;
    }
    DPV1Stream halves;
    halves.WriteU32(2.5); // rounds half to even
    EXPECT_EQ(halves.Data(), (Bytes{0, 0, 0, 2}));
}

TEST(DPV1Stream, DatesWithoutStampAndWithBadFields) {
    DPV1Stream zero(Bytes(8, 0));
    EXPECT_TRUE(zero.ReadDate().IsEmpty()); // an alarm that never happened
    EXPECT_EQ(zero.Position(), 8);

    const std::vector<std::pair<const char*, Bytes>> bad = {
        {"month 13", {0, 0, 0, 0, 0x01, 13, 24, 0}},   {"day 0", {0, 0, 0, 0, 0x00, 1, 24, 1}},
        {"February 30", {0, 0, 0, 0, 0x1E, 2, 24, 0}}, {"60000 ms", {0xEA, 0x60, 0, 0, 0x01, 1, 24, 0}},
        {"hour 24", {0, 0, 0, 24, 0x01, 1, 24, 0}},
    };
    for (const auto& [title, bytes] : bad) {
        DPV1Stream stream(bytes);
        try {
            stream.ReadDate();
            ADD_FAILURE() << title << " accepted";
        } catch (const com::ComError& error) {
            EXPECT_EQ(error.Number(), errDPV1BadValue) << title;
            EXPECT_EQ(stream.Position(), 0) << title;
        }
    }
}

TEST(DPV1Stream, PackedLengthsAndStringEdges) {
    // Bytes needed for n packed characters: ceil(6n / 8).
    const std::vector<std::pair<int32_t, int32_t>> lengths = {{0, 0}, {1, 1}, {4, 3},
                                                              {6, 5}, {8, 6}, {10, 8}};
    for (const auto& [characters, bytes] : lengths) {
        EXPECT_EQ(DPV1Stream::PackedByteLength(characters), bytes) << characters;
    }
    DPV1Stream packed;
    packed.WriteString("ABCDEF", -1, dpv1Packed); // 6 characters keep all their bits
    EXPECT_EQ(packed.Length(), 5);
    packed.SetPosition(0);
    EXPECT_EQ(packed.ReadString(5, dpv1Packed), "ABCDEF"); // 5 bytes carry 6 characters and 4 spare bits

    DPV1Stream text(Bytes{'a', 'b', 'c', ' ', ' ', 0, 0});
    EXPECT_EQ(text.ReadString(-1), std::string("abc  \0\0", 7)); // raw: trimming is the caller's

    DPV1Stream unknown;
    unknown.WriteString("x\xE2\x82\xAC\xE4\xB8\x80", -1); // "x€中": € is in the code page, 中 is not
    EXPECT_EQ(unknown.Data(), (Bytes{'x', 0x80, '?'}));
}

} // namespace
} // namespace platform::runtime
