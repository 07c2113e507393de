#include "platform/os/CodePage.h"

#include <array>
#include <cstdint>

namespace platform::os {

namespace {

// Unicode code points of the Windows-1252 bytes 0x80 to 0x9F; the undefined bytes keep their C1 value.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& ch) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ch = lead;
        ++pos;
        return true;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    }
    if (length != 0 && pos + length <= text.size()) {
        bool wellFormed = true;
        for (std::size_t i = 1; i < length && wellFormed; ++i) {
            const auto byte = static_cast<unsigned char>(text[pos + i]);
            wellFormed = IsContinuation(byte);
            value = (value << 6) | (byte & 0x3F);
        }
        if (wellFormed && value >= minimum && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
            ch = value;
            pos += length;
            return true;
        }
    }
    ch = lead;
    ++pos;
    return false;
}

void AppendUtf8(std::string& out, char32_t ch) {
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        ch = 0xFFFD;
    }
    if (ch < 0x80) {
        out.push_back(static_cast<char>(ch));
    } else if (ch < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else if (ch < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
}

std::string EncodeUtf8(char32_t ch) {
    std::string out;
    AppendUtf8(out, ch);
    return out;
}

int Cp1252Code(char32_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
        return static_cast<int>(ch);
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == ch) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

int Cp1252Code(std::string_view utf8) {
    if (utf8.empty()) {
        return -1;
    }
    std::size_t pos = 0;
    char32_t ch = 0;
    return DecodeUtf8(utf8, pos, ch) ? Cp1252Code(ch) : -1;
}

std::string Cp1252Char(int code) {
    if (code < 0 || code > 0xFF) {
        return {};
    }
    const char32_t ch =
        (code >= 0x80 && code <= 0x9F) ? kHighControls[code - 0x80] : static_cast<char32_t>(code);
    return EncodeUtf8(ch);
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t ch = 0;
        const int code = DecodeUtf8(utf8, pos, ch) ? Cp1252Code(ch) : -1;
        out.push_back(code < 0 ? '?' : static_cast<char>(code));
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80) {
            out.push_back(byte);
        } else {
            AppendUtf8(out, code <= 0x9F ? kHighControls[code - 0x80] : static_cast<char32_t>(code));
        }
    }
    return out;
}

} // namespace platform::os
