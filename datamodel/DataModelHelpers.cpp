#include "datamodel/DataModelHelpers.h"
#include "platform/com/HexText.h"

#include "platform/com/ComError.h"
#include "platform/os/CodePage.h"
#include "platform/os/VbString.h"

#include <cmath>
#include <vector>

namespace datamodel {

using platform::com::ComError;
using platform::com::HexDigitValue;
using platform::com::Variant;
using platform::com::VarType;

namespace {

// Positions and wildcards count characters; the platform decoder makes a stray byte one character.
std::u32string DecodeText(std::string_view text) {
    std::u32string result;
    result.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t ch = 0;
        platform::os::DecodeUtf8(text, pos, ch);
        result.push_back(ch);
    }
    return result;
}

// One element of a Like pattern.
struct LikeToken {
    enum Kind { Literal, AnyChar, AnyRun, Digit, List } kind = Literal;
    char32_t literal = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;

    bool Matches(char32_t c) const {
        switch (kind) {
        case Literal:
            return c == literal;
        case AnyChar:
            return true;
        case Digit:
            return c >= U'0' && c <= U'9';
        case List: {
            bool inList = false;
            for (const auto& [low, high] : ranges) {
                inList = inList || (c >= low && c <= high);
            }
            return inList != negated;
        }
        case AnyRun:
            break;
        }
        return false;
    }
};

std::vector<LikeToken> ParseLikePattern(const std::u32string& pattern) {
    std::vector<LikeToken> tokens;
    for (size_t i = 0; i < pattern.size(); ++i) {
        LikeToken token;
        const char32_t c = pattern[i];
        if (c == U'?') {
            token.kind = LikeToken::AnyChar;
        } else if (c == U'*') {
            token.kind = LikeToken::AnyRun;
        } else if (c == U'#') {
            token.kind = LikeToken::Digit;
        } else if (c == U'[' && pattern.find(U']', i + 1) != std::u32string::npos) {
            const size_t close = pattern.find(U']', i + 1);
            token.kind = LikeToken::List;
            size_t k = i + 1;
            if (k < close && pattern[k] == U'!') {
                token.negated = true;
                ++k;
            }
            while (k < close) {
                if (k + 2 < close && pattern[k + 1] == U'-') {
                    token.ranges.emplace_back(pattern[k], pattern[k + 2]);
                    k += 3;
                } else {
                    token.ranges.emplace_back(pattern[k], pattern[k]);
                    ++k;
                }
            }
            i = close;
        } else {
            token.literal = c;
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Whole-text match with the classic "remember the last star" walk, so no input makes it exponential.
bool LikeMatches(const std::u32string& text, size_t start, const std::vector<LikeToken>& tokens) {
    size_t t = start;
    size_t p = 0;
    size_t starToken = std::u32string::npos;
    size_t starText = 0;
    while (t < text.size()) {
        if (p < tokens.size() && tokens[p].kind == LikeToken::AnyRun) {
            starToken = p++;
            starText = t;
        } else if (p < tokens.size() && tokens[p].Matches(text[t])) {
            ++p;
            ++t;
        } else if (starToken != std::u32string::npos) {
            p = starToken + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < tokens.size() && tokens[p].kind == LikeToken::AnyRun) {
        ++p;
    }
    return p == tokens.size();
}

} // namespace

Variant HexStrToByteArray(std::string_view hexText) {
    if (hexText.empty()) {
        return Variant();
    }
    std::vector<uint8_t> bytes((hexText.size() + 1) / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexDigitValue(hexText[2 * i]);
        const bool single = 2 * i + 1 >= hexText.size();
        const int low = single ? 0 : HexDigitValue(hexText[2 * i + 1]);
        if (high < 0 || low < 0) {
            throw ComError::TypeMismatch("HexStrToByteArray");
        }
        bytes[i] = static_cast<uint8_t>(single ? high : high * 16 + low);
    }
    return Variant::ByteArray(std::move(bytes));
}

std::string ByteArrayToHexStr(const Variant& value) {
    if (value.Type() != VarType::ByteArray) {
        return {};
    }
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(value.AsBytes().size() * 2);
    for (const uint8_t byte : value.AsBytes()) {
        text.push_back(Digits[byte >> 4]);
        text.push_back(Digits[byte & 0x0F]);
    }
    return text;
}

bool IsInvalidDouble(const Variant& value) {
    if (value.Type() == VarType::Single) {
        return !std::isfinite(value.AsSingle());
    }
    if (value.Type() == VarType::Double) {
        return !std::isfinite(value.AsDouble());
    }
    return false;
}

bool VariantsEqual(const Variant& a, const Variant& b) {
    if (a.IsArray() || b.IsArray()) {
        if (!a.IsArray() || !b.IsArray() || a.LBound() != b.LBound() || a.UBound() != b.UBound()) {
            return false;
        }
        for (int32_t i = a.LBound(); i <= a.UBound(); ++i) {
            // A Null element makes the inequality Null, which does not count as a difference.
            const auto equal = platform::com::VbEqual(a.Element(i), b.Element(i));
            if (equal.has_value() && !*equal) {
                return false;
            }
        }
        return true;
    }
    if (a.IsNull() || b.IsNull()) {
        return a.IsNull() && b.IsNull();
    }
    if (a.IsEmpty() || b.IsEmpty()) {
        return a.IsEmpty() && b.IsEmpty();
    }
    const bool aInvalid = IsInvalidDouble(a);
    const bool bInvalid = IsInvalidDouble(b);
    if (aInvalid || bInvalid) {
        return aInvalid && bInvalid;
    }
    if (platform::com::IsNumeric(a) && platform::com::IsNumeric(b)) {
        // The text forms make a Single and a Double showing the same digits equal.
        return platform::com::CStr(a) == platform::com::CStr(b);
    }
    return platform::com::VbEqual(a, b).value_or(false);
}

int32_t InStrRevLike(std::string_view text, std::string_view pattern, int32_t compareMode) {
    if (pattern.empty()) {
        return 0;
    }
    std::u32string chars = DecodeText(text);
    std::u32string patternChars = U"*" + DecodeText(pattern) + U"*";
    if (compareMode == 1) {
        for (auto& c : chars) {
            c = platform::os::LowerChar(c);
        }
        for (auto& c : patternChars) {
            c = platform::os::LowerChar(c);
        }
    }
    const std::vector<LikeToken> tokens = ParseLikePattern(patternChars);
    // A match from a position holds for every position up to the last occurrence and fails after it,
    // so halving the range finds that last position.
    int64_t low = 1;
    int64_t high = static_cast<int64_t>(chars.size());
    int32_t result = 0;
    while (low <= high) {
        const int64_t mid = (low + high) / 2;
        if (LikeMatches(chars, static_cast<size_t>(mid - 1), tokens)) {
            result = static_cast<int32_t>(mid);
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return result;
}

} // namespace datamodel
