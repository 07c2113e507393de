// The exact decimal kind of Variant (DecimalValue, declared in Variant.h).
#include "platform/com/Variant.h"

#include "platform/com/ComError.h"
#include "platform/com/VbFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace platform::com {

namespace {

using Int128 = DecimalValue::Int128;

constexpr int kMaxScale = 28;
constexpr int kMaxDigits = 29; // 2^96 - 1 has 29 digits
constexpr Int128 kMaxMantissa = (Int128{1} << 96) - 1;

Int128 Pow10(int exponent) {
    Int128 result = 1;
    for (int i = 0; i < exponent; ++i) {
        result *= 10;
    }
    return result;
}

Int128 Abs(Int128 value) {
    return value < 0 ? -value : value;
}

std::string Digits(Int128 magnitude) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    return digits;
}

// Drops the last `drop` digits of a digit string, rounding half to even; the result may gain a digit
// by carry ("95" dropping 1 gives "10").
std::string DropDigitsHalfEven(const std::string& digits, std::size_t drop) {
    if (drop == 0) {
        return digits;
    }
    if (drop > digits.size()) {
        return "0";
    }
    std::string kept = digits.substr(0, digits.size() - drop);
    const std::string_view dropped = std::string_view(digits).substr(digits.size() - drop);
    bool up = false;
    if (dropped[0] > '5') {
        up = true;
    } else if (dropped[0] == '5') {
        const bool rest = dropped.find_first_not_of('0', 1) != std::string_view::npos;
        const bool odd = !kept.empty() && ((kept.back() - '0') % 2 == 1);
        up = rest || odd;
    }
    if (kept.empty()) {
        return up ? "1" : "0";
    }
    if (up) {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') {
            kept[--i] = '0';
        }
        if (i == 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[i - 1];
        }
    }
    return kept;
}

Int128 ParseDigits(std::string_view digits) {
    Int128 value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

DecimalValue::DecimalValue(Int128 mantissa, int scale) : m_Mantissa(mantissa), m_Scale(scale) {
    if (scale < 0 || scale > kMaxScale || Abs(mantissa) > kMaxMantissa) {
        throw ComError::Overflow();
    }
}

DecimalValue DecimalValue::FromInt64(int64_t value) {
    return DecimalValue(value, 0);
}

DecimalValue DecimalValue::FromDouble(double value) {
    if (!std::isfinite(value)) {
        throw ComError::Overflow();
    }
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    auto parsed = Parse(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
    if (!parsed) {
        throw ComError::Overflow();
    }
    // 0.1 becomes 0.1, not 0.100000000000000: the conversion keeps no scale the double did not show.
    Int128 mantissa = parsed->m_Mantissa;
    int scale = parsed->m_Scale;
    while (scale > 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        --scale;
    }
    return DecimalValue(mantissa, scale);
}

std::optional<DecimalValue> DecimalValue::Parse(std::string_view text, char decimalSeparator) {
    text = detail::TrimBlanks(text);
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::string digits;
    int64_t fractionDigits = 0;
    bool anyDigit = false;
    bool seenSeparator = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (!digits.empty() || c != '0') {
                digits.push_back(c);
            }
            if (seenSeparator) {
                ++fractionDigits;
            }
        } else if (c == decimalSeparator && !seenSeparator) {
            seenSeparator = true;
        } else {
            break;
        }
    }
    if (!anyDigit) {
        return std::nullopt;
    }
    int64_t exponent = 0;
    if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
        ++pos;
        bool expNegative = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            expNegative = text[pos] == '-';
            ++pos;
        }
        const std::size_t expStart = pos;
        for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
            // Saturates: any exponent beyond this either overflows or rounds to zero anyway.
            exponent = std::min<int64_t>(exponent * 10 + (text[pos] - '0'), 100000);
        }
        if (pos == expStart) {
            return std::nullopt;
        }
        if (expNegative) {
            exponent = -exponent;
        }
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    if (digits.empty()) {
        return DecimalValue(0,
                            static_cast<int>(std::clamp<int64_t>(fractionDigits - exponent, 0, kMaxScale)));
    }
    int64_t scale = fractionDigits - exponent;
    if (scale < 0) {
        if (static_cast<int64_t>(digits.size()) - scale > kMaxDigits) {
            throw ComError::Overflow();
        }
        digits.append(static_cast<std::size_t>(-scale), '0');
        scale = 0;
    }
    // One rounding from the original digits (never stepwise, which would round twice), dropping as few
    // digits as the scale limit and the 96-bit bound allow.
    int64_t drop =
        std::max<int64_t>({0, scale - kMaxScale, static_cast<int64_t>(digits.size()) - kMaxDigits});
    for (;; ++drop) {
        if (drop > scale) {
            throw ComError::Overflow();
        }
        const std::string kept = DropDigitsHalfEven(digits, static_cast<std::size_t>(drop));
        if (static_cast<int>(kept.size()) > kMaxDigits) {
            continue;
        }
        const Int128 magnitude = ParseDigits(kept);
        if (magnitude > kMaxMantissa) {
            continue;
        }
        return DecimalValue(negative ? -magnitude : magnitude, static_cast<int>(scale - drop));
    }
}

double DecimalValue::ToDouble() const {
    const std::string text = ToString('.');
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

DecimalValue::Int128 DecimalValue::RoundToInteger() const {
    const Int128 divisor = Pow10(m_Scale);
    const Int128 quotient = m_Mantissa / divisor;
    const Int128 remainder = Abs(m_Mantissa % divisor);
    const Int128 twice = remainder * 2;
    const bool up = twice > divisor || (twice == divisor && quotient % 2 != 0);
    if (!up) {
        return quotient;
    }
    return m_Mantissa < 0 ? quotient - 1 : quotient + 1;
}

std::string DecimalValue::ToString(char decimalSeparator) const {
    std::string digits = Digits(Abs(m_Mantissa));
    if (m_Scale > 0) {
        if (static_cast<int>(digits.size()) <= m_Scale) {
            digits.insert(0, static_cast<std::size_t>(m_Scale + 1) - digits.size(), '0');
        }
        digits.insert(digits.size() - static_cast<std::size_t>(m_Scale), 1, decimalSeparator);
    }
    return m_Mantissa < 0 ? "-" + digits : digits;
}

std::string DecimalValue::ToValueString(char decimalSeparator) const {
    std::string text = ToString(decimalSeparator);
    if (m_Scale > 0) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == decimalSeparator) {
            text.pop_back();
        }
    }
    return text == "-0" ? "0" : text;
}

int DecimalValue::Compare(const DecimalValue& other) const {
    // Integer parts first, then the fractions at the common scale: r < 10^s, so r * 10^(S-s) < 10^S
    // stays far inside 128 bits, where aligning the whole mantissas would not.
    const Int128 q1 = m_Mantissa / Pow10(m_Scale);
    const Int128 q2 = other.m_Mantissa / Pow10(other.m_Scale);
    if (q1 != q2) {
        return q1 < q2 ? -1 : 1;
    }
    const int common = std::max(m_Scale, other.m_Scale);
    const Int128 r1 = (m_Mantissa % Pow10(m_Scale)) * Pow10(common - m_Scale);
    const Int128 r2 = (other.m_Mantissa % Pow10(other.m_Scale)) * Pow10(common - other.m_Scale);
    return r1 < r2 ? -1 : (r1 > r2 ? 1 : 0);
}

} // namespace platform::com
