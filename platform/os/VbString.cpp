#include "platform/os/VbString.h"

#include "platform/com/ComError.h"
#include "platform/os/CodePage.h"

#include <limits>
#include <vector>

namespace platform::os {

using platform::com::ComError;

namespace {

constexpr char32_t kMalformedBase = 0x110000; // keys of malformed bytes lie above every code point

// Byte offset of character `count` (the end when the text is shorter).
std::size_t OffsetOfChar(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    char32_t ch = 0;
    while (count > 0 && pos < text.size()) {
        DecodeUtf8(text, pos, ch);
        --count;
    }
    return pos;
}

std::size_t CharCount(std::string_view text) {
    std::size_t count = 0;
    std::size_t pos = 0;
    char32_t ch = 0;
    while (pos < text.size()) {
        DecodeUtf8(text, pos, ch);
        ++count;
    }
    return count;
}

// The characters of a text with their byte offsets (one more offset: the end) and the key each compares
// by; for text compare the key is the upper-case character.
struct CharTable {
    std::vector<std::size_t> offsets;
    std::vector<char32_t> keys;
};

CharTable SplitChars(std::string_view text, CompareMethod compare) {
    CharTable table;
    table.offsets.reserve(text.size() + 1);
    table.keys.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        table.offsets.push_back(pos);
        char32_t ch = 0;
        if (DecodeUtf8(text, pos, ch)) {
            table.keys.push_back(compare == vbTextCompare ? UpperChar(ch) : ch);
        } else {
            table.keys.push_back(kMalformedBase + ch);
        }
    }
    table.offsets.push_back(text.size());
    return table;
}

bool MatchesAt(const CharTable& text, const CharTable& find, std::size_t index) {
    if (index + find.keys.size() > text.keys.size()) {
        return false;
    }
    for (std::size_t i = 0; i < find.keys.size(); ++i) {
        if (text.keys[index + i] != find.keys[i]) {
            return false;
        }
    }
    return true;
}

int32_t ToLong(std::size_t value) {
    constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(value < kMax ? value : kMax);
}

template <typename Map> std::string MapChars(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t begin = pos;
        char32_t ch = 0;
        if (DecodeUtf8(text, pos, ch)) {
            AppendUtf8(out, map(ch));
        } else {
            out.append(text.substr(begin, pos - begin));
        }
    }
    return out;
}

bool InRange(char32_t ch, char32_t first, char32_t last) {
    return ch >= first && ch <= last;
}

} // namespace

char32_t UpperChar(char32_t ch) {
    if (InRange(ch, U'a', U'z')) {
        return ch - 0x20;
    }
    if (ch < 0xB5) {
        return ch;
    }
    if (InRange(ch, 0xE0, 0xFE) && ch != 0xF7) {
        return ch - 0x20;
    }
    if (ch == 0xFF) {
        return 0x178;
    }
    // Latin Extended-A pairs its letters; which of the two is the capital changes at 0x139 and 0x179.
    if (InRange(ch, 0x100, 0x137) && ch != 0x130 && ch != 0x131) {
        return ch & ~char32_t{1};
    }
    if (InRange(ch, 0x139, 0x148) || InRange(ch, 0x179, 0x17E)) {
        return (ch & 1) ? ch : ch - 1;
    }
    if (InRange(ch, 0x14A, 0x177)) {
        return ch & ~char32_t{1};
    }
    if (ch == 0x3C2) {
        return 0x3A3; // final sigma
    }
    if (InRange(ch, 0x3B1, 0x3C9)) {
        return ch - 0x20;
    }
    if (InRange(ch, 0x430, 0x44F)) {
        return ch - 0x20;
    }
    if (InRange(ch, 0x450, 0x45F)) {
        return ch - 0x50;
    }
    return ch;
}

char32_t LowerChar(char32_t ch) {
    if (InRange(ch, U'A', U'Z')) {
        return ch + 0x20;
    }
    if (ch < 0xC0) {
        return ch;
    }
    if (InRange(ch, 0xC0, 0xDE) && ch != 0xD7) {
        return ch + 0x20;
    }
    if (ch == 0x178) {
        return 0xFF;
    }
    if (InRange(ch, 0x100, 0x137) && ch != 0x130 && ch != 0x131) {
        return ch | 1;
    }
    if (InRange(ch, 0x139, 0x148) || InRange(ch, 0x179, 0x17E)) {
        return (ch & 1) ? ch + 1 : ch;
    }
    if (InRange(ch, 0x14A, 0x177)) {
        return ch | 1;
    }
    if (InRange(ch, 0x391, 0x3A9) && ch != 0x3A2) {
        return ch + 0x20;
    }
    if (InRange(ch, 0x410, 0x42F)) {
        return ch + 0x20;
    }
    if (InRange(ch, 0x400, 0x40F)) {
        return ch + 0x50;
    }
    return ch;
}

int32_t Len(std::string_view text) {
    return ToLong(CharCount(text));
}

std::string Left(std::string_view text, int32_t length) {
    if (length < 0) {
        throw ComError::InvalidProcedureCall();
    }
    return std::string(text.substr(0, OffsetOfChar(text, static_cast<std::size_t>(length))));
}

std::string Right(std::string_view text, int32_t length) {
    if (length < 0) {
        throw ComError::InvalidProcedureCall();
    }
    const std::size_t count = CharCount(text);
    const auto keep = static_cast<std::size_t>(length);
    return keep >= count ? std::string(text) : std::string(text.substr(OffsetOfChar(text, count - keep)));
}

std::string Mid(std::string_view text, int32_t start) {
    if (start < 1) {
        throw ComError::InvalidProcedureCall();
    }
    return std::string(text.substr(OffsetOfChar(text, static_cast<std::size_t>(start) - 1)));
}

std::string Mid(std::string_view text, int32_t start, int32_t length) {
    if (start < 1 || length < 0) {
        throw ComError::InvalidProcedureCall();
    }
    const std::string_view rest = text.substr(OffsetOfChar(text, static_cast<std::size_t>(start) - 1));
    return std::string(rest.substr(0, OffsetOfChar(rest, static_cast<std::size_t>(length))));
}

int32_t InStr(std::string_view text, std::string_view find, CompareMethod compare) {
    return InStr(1, text, find, compare);
}

int32_t InStr(int32_t start, std::string_view text, std::string_view find, CompareMethod compare) {
    if (start < 1) {
        throw ComError::InvalidProcedureCall();
    }
    if (text.empty()) {
        return 0;
    }
    const CharTable chars = SplitChars(text, compare);
    const std::size_t count = chars.keys.size();
    const auto first = static_cast<std::size_t>(start) - 1;
    if (find.empty()) {
        return first <= count ? start : 0;
    }
    const CharTable pattern = SplitChars(find, compare);
    for (std::size_t i = first; i < count; ++i) {
        if (MatchesAt(chars, pattern, i)) {
            return ToLong(i + 1);
        }
    }
    return 0;
}

int32_t InStrRev(std::string_view text, std::string_view find, int32_t start, CompareMethod compare) {
    if (start == 0 || start < -1) {
        throw ComError::InvalidProcedureCall();
    }
    if (text.empty()) {
        return 0;
    }
    const CharTable chars = SplitChars(text, compare);
    const std::size_t count = chars.keys.size();
    const std::size_t last = start == -1 ? count : static_cast<std::size_t>(start);
    if (last > count) {
        return 0;
    }
    if (find.empty()) {
        return ToLong(last);
    }
    const CharTable pattern = SplitChars(find, compare);
    const std::size_t length = pattern.keys.size();
    if (length > last) {
        return 0;
    }
    for (std::size_t i = last - length + 1; i-- > 0;) {
        if (MatchesAt(chars, pattern, i)) {
            return ToLong(i + 1);
        }
    }
    return 0;
}

std::string UCase(std::string_view text) {
    return MapChars(text, UpperChar);
}
std::string LCase(std::string_view text) {
    return MapChars(text, LowerChar);
}

std::string LTrim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string RTrim(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string Trim(std::string_view text) {
    return LTrim(RTrim(text));
}

std::string Space(int32_t count) {
    return String(count, U' ');
}

std::string String(int32_t count, char32_t ch) {
    if (count < 0) {
        throw ComError::InvalidProcedureCall();
    }
    const std::string one = EncodeUtf8(ch);
    std::string out;
    out.reserve(one.size() * static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        out += one;
    }
    return out;
}

std::string String(int32_t count, std::string_view text) {
    if (count < 0 || text.empty()) {
        throw ComError::InvalidProcedureCall();
    }
    const std::string_view one = text.substr(0, OffsetOfChar(text, 1));
    std::string out;
    out.reserve(one.size() * static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        out += one;
    }
    return out;
}

std::string Replace(std::string_view expression, std::string_view find, std::string_view replaceWith,
                    int32_t start, int32_t count, CompareMethod compare) {
    if (start < 1 || count < -1) {
        throw ComError::InvalidProcedureCall();
    }
    const std::string_view rest =
        expression.substr(OffsetOfChar(expression, static_cast<std::size_t>(start) - 1));
    if (rest.empty() || find.empty() || count == 0) {
        return std::string(rest);
    }
    const CharTable chars = SplitChars(rest, compare);
    const CharTable pattern = SplitChars(find, compare);
    std::string out;
    out.reserve(rest.size());
    std::size_t copiedUpTo = 0; // byte offset in rest
    int32_t replaced = 0;
    std::size_t i = 0;
    while (i < chars.keys.size() && (count == -1 || replaced < count)) {
        if (MatchesAt(chars, pattern, i)) {
            out.append(rest.substr(copiedUpTo, chars.offsets[i] - copiedUpTo));
            out.append(replaceWith);
            i += pattern.keys.size();
            copiedUpTo = chars.offsets[i];
            ++replaced;
        } else {
            ++i;
        }
    }
    out.append(rest.substr(copiedUpTo));
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    std::size_t posA = 0;
    std::size_t posB = 0;
    while (posA < a.size() && posB < b.size()) {
        char32_t chA = 0;
        char32_t chB = 0;
        const bool validA = DecodeUtf8(a, posA, chA);
        const bool validB = DecodeUtf8(b, posB, chB);
        const char32_t keyA = validA ? UpperChar(chA) : kMalformedBase + chA;
        const char32_t keyB = validB ? UpperChar(chB) : kMalformedBase + chB;
        if (keyA != keyB) {
            return false;
        }
    }
    return posA == a.size() && posB == b.size();
}

std::string Chr(int32_t code) {
    if (code < 0 || code > 0xFF) {
        throw ComError::InvalidProcedureCall();
    }
    return Cp1252Char(code);
}

std::string ChrW(int32_t code) {
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        throw ComError::InvalidProcedureCall();
    }
    return EncodeUtf8(static_cast<char32_t>(code));
}

int32_t Asc(std::string_view text) {
    if (text.empty()) {
        throw ComError::InvalidProcedureCall();
    }
    const int code = Cp1252Code(text);
    return code < 0 ? '?' : code;
}

int32_t AscW(std::string_view text) {
    if (text.empty()) {
        throw ComError::InvalidProcedureCall();
    }
    std::size_t pos = 0;
    char32_t ch = 0;
    return DecodeUtf8(text, pos, ch) ? static_cast<int32_t>(ch) : 0xFFFD;
}

} // namespace platform::os
