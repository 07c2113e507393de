// DataModelHelpers: free services of the data model (hex text of byte arrays, deep value equality, float
// test, reverse wildcard search).
#pragma once

#include "platform/com/Variant.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace datamodel {

// The bytes written by a text of hex digit pairs, as a byte array from index 0; the empty text gives Empty.
// A pair that is not two hex digits (either case) raises Type mismatch (13). A single trailing digit is the
// value of its own byte, as though a "0" stood before it.
platform::com::Variant HexStrToByteArray(std::string_view hexText);

// Two upper-case hex digits per byte, from the lower to the upper bound; the empty text for anything that is
// not a byte array (and for an empty one).
std::string ByteArrayToHexStr(const platform::com::Variant& value);

// True for a Single or Double that is NaN or infinite; false for every other value, Empty included.
bool IsInvalidDouble(const platform::com::Variant& value);

// Deep equality with these rules, the first that applies decides: arrays element by element with equal
// bounds; Null equals only Null; Empty equals only Empty; invalid floats equal only invalid floats; two
// numeric values (numbers, Booleans, numeric texts) are equal when their text forms are; otherwise the VB
// equality.
bool VariantsEqual(const platform::com::Variant& a, const platform::com::Variant& b);

// The 1-based character position of the last place where pattern matches in text (VB Like syntax: "?", "*",
// "#", "[list]", "[!list]" with "-" ranges), 0 when none or when the pattern is empty. Compare mode 1 ignores
// letter case.
int32_t InStrRevLike(std::string_view text, std::string_view pattern, int32_t compareMode);

} // namespace datamodel
