#include "platform/os/CodePage.h"

#include <gtest/gtest.h>

namespace platform::os {
namespace {

struct CodeCase {
    const char* utf8;
    int code;
};

// Characters at the edges of the table: ASCII, the 0x80 to 0x9F block, Latin-1, and beyond the page.
TEST(CodePage, CodeOfCharacter) {
    const CodeCase cases[] = {
        {"A", 65},          {"\x7F", 127},      {"€", 0x80},  {"‚", 0x82},   {"Š", 0x8A}, {"Ÿ", 0x9F},
        {"\xC2\x81", 0x81}, {"\xC2\xA0", 0xA0}, {"ä", 0xE4},  {"ÿ", 0xFF},   {"Ω", -1},   {"\xC2\x80", -1},
        {"😀", -1},          {"", -1},           {"\xC3", -1}, {"äbc", 0xE4},
    };
    for (const CodeCase& c : cases) {
        EXPECT_EQ(Cp1252Code(std::string_view(c.utf8)), c.code) << c.utf8;
    }
}

TEST(CodePage, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(Cp1252Code(std::string_view(Cp1252Char(b))), b) << b;
    }
    EXPECT_EQ(Cp1252Char(256), "");
    EXPECT_EQ(Cp1252Char(-1), "");
}

struct ConversionCase {
    const char* utf8;
    const char* cp1252;
};

TEST(CodePage, Utf8ToCp1252ReplacesWhatThePageCannotHold) {
    const ConversionCase cases[] = {
        {"Durchfluß 5 m³/h", "Durchflu\xDF 5 m\xB3/h"},
        {"Preis 3 € – „gut“", "Preis 3 \x80 \x96 \x84gut\x93"},
        {"Ωmega", "?mega"},
        {"a😀b", "a?b"},
        {"x\xC3y", "x?y"},       // truncated sequence
        {"\xE0\x80\x80", "???"}, // overlong NUL: each byte on its own
        {"\xED\xA0\x80", "???"}, // surrogate
    };
    for (const ConversionCase& c : cases) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
    }
    // NUL is an ordinary character.
    EXPECT_EQ(Utf8ToCp1252(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(CodePage, DecodeSplitsMalformedInputByteByByte) {
    const std::string text = "a\xC3\xA4\xF0\x9F\x98\x80\xC3z\x80";
    std::size_t pos = 0;
    char32_t ch = 0;
    struct Step {
        bool valid;
        char32_t ch;
        std::size_t pos;
    };
    const Step steps[] = {{true, U'a', 1},  {true, U'ä', 3}, {true, 0x1F600, 7},
                          {false, 0xC3, 8}, {true, U'z', 9}, {false, 0x80, 10}};
    for (const Step& step : steps) {
        EXPECT_EQ(DecodeUtf8(text, pos, ch), step.valid);
        EXPECT_EQ(ch, step.ch);
        EXPECT_EQ(pos, step.pos);
    }
    EXPECT_EQ(EncodeUtf8(0xD800), "\xEF\xBF\xBD");
    EXPECT_EQ(EncodeUtf8(0x110000), "\xEF\xBF\xBD");
    EXPECT_EQ(EncodeUtf8(0x10FFFF), "\xF4\x8F\xBF\xBF");
}

} // namespace
} // namespace platform::os
