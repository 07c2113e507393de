#include "platform/com/VbFormat.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>
#include <vector>

// Number and date texts. All digit work goes through <charconv>, never printf/strtod, because those
// follow the C locale and a GUI host may switch that to the desktop's locale.

namespace platform::com {

namespace detail {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

namespace {
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int DigitValue(char c, int radix) {
    int value = 99;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (Lower(c) >= 'a' && Lower(c) <= 'f') {
        value = Lower(c) - 'a' + 10;
    }
    return value < radix ? value : -1;
}

// Reads radix digits at the start of `text`; returns the count read and the magnitude (saturated).
std::size_t ReadRadixDigits(std::string_view text, int radix, uint64_t& magnitude) {
    std::size_t count = 0;
    magnitude = 0;
    while (count < text.size() && DigitValue(text[count], radix) >= 0) {
        if (magnitude <= (std::numeric_limits<uint64_t>::max() >> 4)) {
            magnitude = magnitude * static_cast<uint64_t>(radix) +
                        static_cast<uint64_t>(DigitValue(text[count], radix));
        } else {
            magnitude = std::numeric_limits<uint64_t>::max();
        }
        ++count;
    }
    return count;
}

// Hex and octal texts are Integer when they fit 16 bits (so "&HFFFF" is -1) and Long up to 32 bits;
// nullopt beyond.
std::optional<int32_t> RadixValue(uint64_t magnitude, bool forceLong) {
    if (!forceLong && magnitude <= 0xFFFF) {
        return static_cast<int16_t>(static_cast<uint16_t>(magnitude));
    }
    if (magnitude <= 0xFFFFFFFFu) {
        return static_cast<int32_t>(static_cast<uint32_t>(magnitude));
    }
    return std::nullopt;
}

std::optional<double> ToDouble(const std::string& normalized) {
    double value = 0.0;
    const auto result = std::from_chars(normalized.data(), normalized.data() + normalized.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large is no number the kinds can hold.
        const auto e = normalized.find_first_of("eE");
        if (e != std::string::npos && normalized.find('-', e) != std::string::npos) {
            return 0.0;
        }
        return std::nullopt;
    }
    if (result.ec != std::errc() || result.ptr != normalized.data() + normalized.size()) {
        return std::nullopt;
    }
    return value;
}
} // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::optional<int32_t> ParseRadixText(std::string_view text) {
    text = TrimBlanks(text);
    if (text.size() < 3 || text[0] != '&') {
        return std::nullopt;
    }
    const char kind = Lower(text[1]);
    const int radix = kind == 'h' ? 16 : (kind == 'o' ? 8 : 0);
    if (radix == 0) {
        return std::nullopt;
    }
    uint64_t magnitude = 0;
    const std::size_t count = ReadRadixDigits(text.substr(2), radix, magnitude);
    if (count == 0 || count + 2 != text.size()) {
        return std::nullopt;
    }
    return RadixValue(magnitude, false);
}

std::optional<double> ParseNumericText(std::string_view text, char decimalSeparator) {
    text = TrimBlanks(text);
    if (auto radix = ParseRadixText(text)) {
        return *radix;
    }
    std::string normalized;
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        if (text[pos] == '-') {
            normalized.push_back('-');
        }
        ++pos;
    }
    bool anyDigit = false;
    bool seenSeparator = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            normalized.push_back(c);
        } else if (c == decimalSeparator && !seenSeparator) {
            seenSeparator = true;
            normalized.push_back('.');
        } else {
            break;
        }
    }
    if (!anyDigit) {
        return std::nullopt;
    }
    if (pos < text.size() && (Lower(text[pos]) == 'e' || Lower(text[pos]) == 'd')) {
        normalized.push_back('e');
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            normalized.push_back(text[pos]);
            ++pos;
        }
        const std::size_t expStart = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            normalized.push_back(text[pos++]);
        }
        if (pos == expStart) {
            return std::nullopt;
        }
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    return ToDouble(normalized);
}

std::string GeneralNumberText(double value, int digits, char decimalSeparator) {
    if (value == 0.0) {
        return "0"; // also for -0, which the runtime never prints with a sign
    }
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    std::string text(buffer, result.ptr);
    for (char& c : text) {
        if (c == 'e') {
            c = 'E';
        } else if (c == '.') {
            c = decimalSeparator;
        }
    }
    return text;
}

namespace {
std::string Padded(int value, std::size_t width) {
    std::string text = std::to_string(value);
    return text.size() < width ? std::string(width - text.size(), '0') + text : text;
}
std::string TwoDigits(int value) {
    return Padded(value, 2);
}
} // namespace

std::string GeneralDateText(double serial) {
    const DateParts parts = SplitDate(serial);
    const std::string date =
        Padded(parts.year, 4) + "-" + TwoDigits(parts.month) + "-" + TwoDigits(parts.day);
    const std::string time =
        TwoDigits(parts.hour) + ":" + TwoDigits(parts.minute) + ":" + TwoDigits(parts.second);
    if (parts.year == 1899 && parts.month == 12 && parts.day == 30) {
        return time;
    }
    if (parts.hour == 0 && parts.minute == 0 && parts.second == 0) {
        return date;
    }
    return date + " " + time;
}

namespace {
// Reads exactly `width` digits (or 1..2 when width is 0) at `pos`.
std::optional<int> ReadNumber(std::string_view text, std::size_t& pos, std::size_t width) {
    const std::size_t start = pos;
    const std::size_t limit = width == 0 ? 2 : width;
    int value = 0;
    while (pos < text.size() && pos - start < limit && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos++] - '0');
    }
    const std::size_t count = pos - start;
    if (count == 0 || (width != 0 && count != width)) {
        return std::nullopt;
    }
    return value;
}

bool ReadTime(std::string_view text, std::size_t& pos, DateParts& parts) {
    auto hour = ReadNumber(text, pos, 0);
    if (!hour || pos >= text.size() || text[pos] != ':') {
        return false;
    }
    ++pos;
    auto minute = ReadNumber(text, pos, 2);
    if (!minute) {
        return false;
    }
    parts.hour = *hour;
    parts.minute = *minute;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        auto second = ReadNumber(text, pos, 2);
        if (!second) {
            return false;
        }
        parts.second = *second;
    }
    return true;
}
} // namespace

std::optional<double> ParseDateText(std::string_view text) {
    text = TrimBlanks(text);
    DateParts parts;
    std::size_t pos = 0;
    const bool isDate = text.size() >= 10 && text[4] == '-';
    if (isDate) {
        auto year = ReadNumber(text, pos, 4);
        if (!year || pos >= text.size() || text[pos++] != '-') {
            return std::nullopt;
        }
        auto month = ReadNumber(text, pos, 2);
        if (!month || pos >= text.size() || text[pos++] != '-') {
            return std::nullopt;
        }
        auto day = ReadNumber(text, pos, 2);
        if (!day) {
            return std::nullopt;
        }
        parts.year = *year;
        parts.month = *month;
        parts.day = *day;
        if (pos < text.size()) {
            if (text[pos] != ' ' && text[pos] != 'T') {
                return std::nullopt;
            }
            while (pos < text.size() && (text[pos] == ' ' || text[pos] == 'T')) {
                ++pos;
            }
            if (!ReadTime(text, pos, parts)) {
                return std::nullopt;
            }
        }
    } else if (!ReadTime(text, pos, parts)) {
        return std::nullopt;
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    try {
        return MakeDate(parts);
    } catch (const ComError&) {
        return std::nullopt; // "2024-02-30" is no date
    }
}

} // namespace detail

// ---- Dates ------------------------------------------------------------------------------------------

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (the classic era-based civil-day computation).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

const int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

} // namespace

double MakeDate(const DateParts& parts) {
    if (parts.year < 100 || parts.year > 9999 || parts.month < 1 || parts.month > 12 || parts.day < 1 ||
        parts.day > DaysInMonth(parts.year, parts.month) || parts.hour < 0 || parts.hour > 23 ||
        parts.minute < 0 || parts.minute > 59 || parts.second < 0 || parts.second > 59) {
        throw ComError::InvalidProcedureCall();
    }
    const double days = static_cast<double>(DaysFromCivil(parts.year, parts.month, parts.day) - kEpochDays);
    const double time = (parts.hour * 3600.0 + parts.minute * 60.0 + parts.second) / 86400.0;
    // Before the epoch the time still counts forward within its day: -1.25 is 1899-12-29 06:00.
    return days >= 0 ? days + time : days - time;
}

DateParts SplitDate(double serial) {
    DateParts parts;
    if (!std::isfinite(serial) || std::fabs(serial) > 1e7) {
        return parts;
    }
    int64_t days = static_cast<int64_t>(std::trunc(serial));
    int64_t seconds = std::llround(std::fabs(serial - static_cast<double>(days)) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        ++days;
    }
    CivilFromDays(days + kEpochDays, parts.year, parts.month, parts.day);
    parts.hour = static_cast<int>(seconds / 3600);
    parts.minute = static_cast<int>(seconds / 60 % 60);
    parts.second = static_cast<int>(seconds % 60);
    return parts;
}

// ---- Val --------------------------------------------------------------------------------------------

double Val(std::string_view text) {
    // Blanks, tabs and line feeds are no part of the number anywhere in the text.
    std::string compact;
    compact.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            compact.push_back(c);
        }
    }
    std::string_view rest(compact);
    if (rest.size() >= 2 && rest[0] == '&' &&
        (detail::EqualsNoCase(rest.substr(1, 1), "h") || detail::EqualsNoCase(rest.substr(1, 1), "o"))) {
        const int radix = detail::EqualsNoCase(rest.substr(1, 1), "h") ? 16 : 8;
        uint64_t magnitude = 0;
        const std::size_t count = detail::ReadRadixDigits(rest.substr(2), radix, magnitude);
        const bool forceLong = rest.size() > count + 2 && rest[count + 2] == '&';
        auto value = detail::RadixValue(magnitude, forceLong);
        if (!value) {
            throw ComError::Overflow();
        }
        return *value;
    }
    std::string normalized;
    std::size_t pos = 0;
    if (pos < rest.size() && (rest[pos] == '+' || rest[pos] == '-')) {
        if (rest[pos] == '-') {
            normalized.push_back('-');
        }
        ++pos;
    }
    bool anyDigit = false;
    bool seenPoint = false;
    for (; pos < rest.size(); ++pos) {
        const char c = rest[pos];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            normalized.push_back(c);
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
            normalized.push_back('.');
        } else {
            break;
        }
    }
    if (!anyDigit) {
        return 0.0;
    }
    if (pos + 1 < rest.size() && (detail::Lower(rest[pos]) == 'e' || detail::Lower(rest[pos]) == 'd')) {
        std::size_t expPos = pos + 1;
        std::string exponent = "e";
        if (rest[expPos] == '+' || rest[expPos] == '-') {
            exponent.push_back(rest[expPos++]);
        }
        const std::size_t digitsStart = expPos;
        while (expPos < rest.size() && rest[expPos] >= '0' && rest[expPos] <= '9') {
            exponent.push_back(rest[expPos++]);
        }
        if (expPos > digitsStart) {
            normalized += exponent; // an exponent letter without digits ends the number before it
        }
    }
    auto value = detail::ToDouble(normalized);
    if (!value) {
        throw ComError::Overflow();
    }
    return *value;
}

// ---- Format -----------------------------------------------------------------------------------------

namespace {

// A number as decimal digits: value = 0 when digits is empty, else d0.d1d2... x 10^exponent.
struct DigitText {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

DigitText FromScientific(double value, int significant) {
    DigitText result;
    if (value == 0.0 || !std::isfinite(value)) {
        return result;
    }
    result.negative = value < 0;
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                   std::chars_format::scientific, significant - 1)
                         .ptr;
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const auto e = text.find('e');
    for (char c : text.substr(0, e)) {
        if (c != '.') {
            result.digits.push_back(c);
        }
    }
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                    result.exponent);
    result.digits.erase(result.digits.find_last_not_of('0') + 1);
    return result;
}

DigitText FromDecimal(const DecimalValue& value) {
    DigitText result;
    if (value.IsZero()) {
        return result;
    }
    std::string text = value.ToString('.');
    result.negative = text[0] == '-';
    std::string digits;
    int pointAt = -1;
    for (char c : text) {
        if (c == '.') {
            pointAt = static_cast<int>(digits.size());
        } else if (c != '-') {
            digits.push_back(c);
        }
    }
    if (pointAt < 0) {
        pointAt = static_cast<int>(digits.size());
    }
    const auto first = digits.find_first_not_of('0');
    result.exponent = pointAt - static_cast<int>(first) - 1;
    result.digits = digits.substr(first);
    result.digits.erase(result.digits.find_last_not_of('0') + 1);
    return result;
}

// Keeps `keep` leading digits, rounding half away from zero.
void RoundDigits(DigitText& number, int keep) {
    if (keep >= static_cast<int>(number.digits.size())) {
        return;
    }
    if (keep < 0) {
        number.digits.clear();
        return;
    }
    const bool up = number.digits[static_cast<std::size_t>(keep)] >= '5';
    number.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && number.digits[static_cast<std::size_t>(i)] == '9') {
            number.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            number.digits.insert(number.digits.begin(), '1');
            ++number.exponent;
        } else {
            ++number.digits[static_cast<std::size_t>(i)];
        }
    }
    number.digits.erase(number.digits.find_last_not_of('0') + 1);
}

enum class TokenKind { Literal, Zero, Hash, Point, Exponent };

struct Token {
    TokenKind kind;
    std::string text;        // Literal
    bool alwaysSign = false; // Exponent: "E+" prints "+" too
    int expDigits = 0;       // Exponent: minimum digits
};

struct Section {
    std::vector<Token> tokens;
    int intPlaceholders = 0;
    int intMinDigits = 0;
    int fracPlaceholders = 0;
    int fracMinDigits = 0;
    bool grouping = false;
    bool percent = false;
    bool hasExponent = false;
};

Section ParseSection(std::string_view format) {
    Section section;
    bool afterPoint = false;
    int firstIntZero = -1;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '"') {
            const auto close = format.find('"', i + 1);
            const auto end = close == std::string_view::npos ? format.size() : close;
            section.tokens.push_back({TokenKind::Literal, std::string(format.substr(i + 1, end - i - 1))});
            i = end;
        } else if (c == '\\' && i + 1 < format.size()) {
            section.tokens.push_back({TokenKind::Literal, std::string(1, format[++i])});
        } else if ((c == '0' || c == '#') && !section.hasExponent) {
            section.tokens.push_back({c == '0' ? TokenKind::Zero : TokenKind::Hash, {}});
            if (afterPoint) {
                ++section.fracPlaceholders;
                if (c == '0') {
                    section.fracMinDigits = section.fracPlaceholders;
                }
            } else {
                if (c == '0' && firstIntZero < 0) {
                    firstIntZero = section.intPlaceholders;
                }
                ++section.intPlaceholders;
            }
        } else if (c == '.' && !afterPoint && !section.hasExponent) {
            afterPoint = true;
            section.tokens.push_back({TokenKind::Point, {}});
        } else if (c == ',' && !afterPoint && !section.hasExponent && section.intPlaceholders > 0) {
            section.grouping = true;
        } else if ((c == 'E' || c == 'e') && i + 2 < format.size() &&
                   (format[i + 1] == '+' || format[i + 1] == '-') &&
                   (format[i + 2] == '0' || format[i + 2] == '#') && !section.hasExponent) {
            Token token{TokenKind::Exponent, std::string(1, c), format[i + 1] == '+'};
            i += 2;
            for (; i < format.size() && (format[i] == '0' || format[i] == '#'); ++i) {
                token.expDigits += format[i] == '0' ? 1 : 0;
            }
            --i;
            section.tokens.push_back(token);
            section.hasExponent = true;
        } else {
            if (c == '%') {
                section.percent = true;
            }
            section.tokens.push_back({TokenKind::Literal, std::string(1, c)});
        }
    }
    section.intMinDigits = firstIntZero < 0 ? 0 : section.intPlaceholders - firstIntZero;
    return section;
}

std::vector<std::string_view> SplitSections(std::string_view format) {
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '"') {
            quoted = !quoted;
        } else if (format[i] == '\\' && !quoted) {
            ++i;
        } else if (format[i] == ';' && !quoted) {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.substr(start));
    return sections;
}

std::string Group(const std::string& digits, char separator) {
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped.push_back(separator);
        }
        grouped.push_back(digits[i]);
    }
    return grouped;
}

std::string FormatNumber(DigitText number, const Section& section, bool printSign) {
    const char separator = UserDecimalSeparator();
    if (section.percent && !number.digits.empty()) {
        number.exponent += 2;
    }
    std::string intDigits;
    std::string fracDigits;
    int shownExponent = 0;
    if (section.hasExponent) {
        const int intCount = std::max(section.intPlaceholders, 1);
        RoundDigits(number, intCount + section.fracPlaceholders);
        std::string all = number.digits;
        all.resize(static_cast<std::size_t>(intCount + section.fracPlaceholders), '0');
        intDigits = all.substr(0, static_cast<std::size_t>(intCount));
        fracDigits = all.substr(static_cast<std::size_t>(intCount));
        shownExponent = number.digits.empty() ? 0 : number.exponent - (intCount - 1);
        if (section.intPlaceholders == 0 ||
            (section.intMinDigits == 0 && intDigits.find_first_not_of('0') == std::string::npos)) {
            intDigits.clear();
        }
    } else {
        RoundDigits(number, number.exponent + 1 + section.fracPlaceholders);
        const int intLength = number.digits.empty() ? 0 : std::max(number.exponent + 1, 0);
        for (int i = 0; i < intLength; ++i) {
            intDigits.push_back(i < static_cast<int>(number.digits.size())
                                    ? number.digits[static_cast<std::size_t>(i)]
                                    : '0');
        }
        for (int i = 0; i < section.fracPlaceholders; ++i) {
            const int at = number.exponent + 1 + i; // index into digits of the i-th fraction digit
            fracDigits.push_back(at >= 0 && at < static_cast<int>(number.digits.size())
                                     ? number.digits[static_cast<std::size_t>(at)]
                                     : '0');
        }
    }
    while (static_cast<int>(intDigits.size()) < section.intMinDigits) {
        intDigits.insert(intDigits.begin(), '0');
    }
    while (static_cast<int>(fracDigits.size()) > section.fracMinDigits && !fracDigits.empty() &&
           fracDigits.back() == '0') {
        fracDigits.pop_back();
    }
    if (section.grouping) {
        intDigits = Group(intDigits, separator == ',' ? '.' : ',');
    }

    std::string out = printSign && number.negative ? "-" : "";
    // Integer digits align right on their placeholders; digits beyond the placeholders go to the first.
    const int extra = static_cast<int>(intDigits.size()) - section.intPlaceholders;
    int intIndex = 0;
    int fracIndex = 0;
    std::size_t nextDigit = 0;
    bool inFraction = false;
    for (const auto& token : section.tokens) {
        switch (token.kind) {
        case TokenKind::Literal:
            out += token.text;
            break;
        case TokenKind::Point:
            inFraction = true;
            out.push_back(separator);
            break;
        case TokenKind::Zero:
        case TokenKind::Hash:
            if (inFraction) {
                if (fracIndex < static_cast<int>(fracDigits.size())) {
                    out.push_back(fracDigits[static_cast<std::size_t>(fracIndex)]);
                }
                ++fracIndex;
            } else {
                const int take =
                    (intIndex == 0 ? std::max(extra, 0) : 0) + (intIndex + std::min(extra, 0) >= 0 ? 1 : 0);
                for (int k = 0; k < take && nextDigit < intDigits.size(); ++k) {
                    out.push_back(intDigits[nextDigit++]);
                }
                ++intIndex;
            }
            break;
        case TokenKind::Exponent: {
            out += token.text;
            if (shownExponent < 0) {
                out.push_back('-');
            } else if (token.alwaysSign) {
                out.push_back('+');
            }
            std::string expText = std::to_string(std::abs(shownExponent));
            while (static_cast<int>(expText.size()) < token.expDigits) {
                expText.insert(expText.begin(), '0');
            }
            out += expText;
            break;
        }
        }
    }
    return out;
}

DigitText ToDigitText(const Variant& value) {
    switch (value.Type()) {
    case VarType::Empty:
        return {};
    case VarType::Decimal:
        return FromDecimal(value.AsDecimal());
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
    case VarType::Boolean:
        return FromDecimal(DecimalValue::FromInt64(CLng(value)));
    case VarType::Single:
        return FromScientific(value.AsSingle(), 7);
    default:
        return FromScientific(CDbl(value), 15);
    }
}

std::string_view NamedFormat(std::string_view format) {
    struct Named {
        const char* name;
        const char* pattern;
    };
    static constexpr std::array kNamed{
        Named{"Fixed", "0.00"},
        Named{"Standard", "#,##0.00"},
        Named{"Percent", "0.00%"},
        Named{"Scientific", "0.00E+00"},
    };
    for (const auto& named : kNamed) {
        if (detail::EqualsNoCase(format, named.name)) {
            return named.pattern;
        }
    }
    return format;
}

} // namespace

std::string Format(const Variant& value, std::string_view format) {
    if (value.IsNull()) {
        return {};
    }
    if (value.IsObject() || value.IsArray()) {
        throw ComError::TypeMismatch();
    }
    Variant number = value;
    if (value.Type() == VarType::String) {
        const auto parsed = detail::ParseNumericText(value.AsString(), UserDecimalSeparator());
        if (!parsed) {
            return value.AsString();
        }
        number = Variant::Double(*parsed);
    }
    if (format.empty()) {
        return CStr(number);
    }
    if (detail::EqualsNoCase(format, "General Number")) {
        return number.IsNumber() ? CStr(number) : CStr(Variant::Double(CDbl(number)));
    }
    const auto sections = SplitSections(NamedFormat(format));
    const DigitText digits = ToDigitText(number);
    const bool isZero = digits.digits.empty();
    if (isZero && sections.size() >= 3) {
        return FormatNumber(digits, ParseSection(sections[2]), false);
    }
    if (digits.negative && sections.size() >= 2) {
        return FormatNumber(digits, ParseSection(sections[1]), false);
    }
    return FormatNumber(digits, ParseSection(sections[0]), true);
}

// ---- Storage text -----------------------------------------------------------------------------------

namespace {
template <class T> std::string ShortestText(T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template <class T> T ReadWhole(std::string_view text) {
    T value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        throw ComError::TypeMismatch();
    }
    return value;
}
} // namespace

std::string ToStorageText(const Variant& value) {
    switch (value.Type()) {
    case VarType::Empty:
    case VarType::Null:
        return {};
    case VarType::Integer:
        return std::to_string(value.AsInteger());
    case VarType::Long:
        return std::to_string(value.AsLong());
    case VarType::Byte:
        return std::to_string(value.AsByte());
    case VarType::Single:
        return ShortestText(value.AsSingle());
    case VarType::Double:
        return ShortestText(value.AsDouble());
    case VarType::Date:
        return ShortestText(value.AsDate());
    case VarType::String:
        return value.AsString();
    case VarType::Boolean:
        return value.AsBoolean() ? "True" : "False";
    case VarType::Decimal:
        return value.AsDecimal().ToString('.');
    default:
        throw ComError::TypeMismatch();
    }
}

Variant FromStorageText(VarType type, std::string_view text) {
    switch (type) {
    case VarType::Empty:
        return {};
    case VarType::Null:
        return Variant::Null();
    case VarType::Integer:
        return Variant::Integer(ReadWhole<int16_t>(text));
    case VarType::Long:
        return Variant::Long(ReadWhole<int32_t>(text));
    case VarType::Byte:
        return Variant::Byte(ReadWhole<uint8_t>(text));
    case VarType::Single:
        return Variant::Single(ReadWhole<float>(text));
    case VarType::Double:
        return Variant::Double(ReadWhole<double>(text));
    case VarType::Date:
        return Variant::Date(ReadWhole<double>(text));
    case VarType::String:
        return Variant::String(std::string(text));
    case VarType::Boolean:
        if (text == "True") {
            return Variant::Boolean(true);
        }
        if (text == "False") {
            return Variant::Boolean(false);
        }
        throw ComError::TypeMismatch();
    case VarType::Decimal: {
        // Strict: the storage form has no blanks, exponent or sign other than "-".
        if (text.empty() || text.find_first_not_of("-0123456789.") != std::string_view::npos) {
            throw ComError::TypeMismatch();
        }
        if (auto parsed = DecimalValue::Parse(text)) {
            return Variant::Decimal(*parsed);
        }
        throw ComError::TypeMismatch();
    }
    default:
        throw ComError::TypeMismatch();
    }
}

} // namespace platform::com
