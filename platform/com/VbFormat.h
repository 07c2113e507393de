// VbFormat: text helpers shared by the Variant conversions (number reading, general number and date text).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::com::detail {

// Blanks as the runtime trims them around numbers.
bool IsBlank(char c);
std::string_view TrimBlanks(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Reads "&H..." / "&O..." (the whole text after trimming); 1..4 hex digits are a 16-bit value and
// 5..8 a 32-bit value, both two's complement, as the runtime reads hex literals. nullopt otherwise.
std::optional<int32_t> ParseRadixText(std::string_view text);

// Reads a whole numeric text the way the conversions do: blanks around, a sign, digits with at most one
// decimal separator (at least one digit), an optional exponent E/e/D/d with sign, or the radix forms.
std::optional<double> ParseNumericText(std::string_view text, char decimalSeparator);

// The general number text: `digits` significant digits, no trailing zeros, exponent form
// ("1E+20", "1.5E-07") when the decimal exponent is below -4 or not below `digits`.
std::string GeneralNumberText(double value, int digits, char decimalSeparator);

// The general date text: "yyyy-mm-dd hh:mm:ss", the date alone at midnight, the time alone on day 0.
std::string GeneralDateText(double serial);
// Reads "yyyy-mm-dd", "yyyy-mm-dd hh:mm[:ss]" or "hh:mm[:ss]" (blanks around allowed).
std::optional<double> ParseDateText(std::string_view text);

} // namespace platform::com::detail
