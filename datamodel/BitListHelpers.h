// BitListHelpers: the bit list of a value and the value-list texts of its set bits.
#pragma once

#include "platform/com/Variant.h"

#include <string>

namespace datamodel {

class clsDataElement;

// The bits of the value, least significant first, as "0"/"1" items joined by "|": 8 per element of a byte
// array (from the lower bound), 8 for a Byte, 16 for an Integer, 32 for a Long, and 32 for a Double taken as
// a whole number (half to even; above 2147483647 reduced by 2^32 so unsigned values keep their pattern).
// "" for any other kind. A Double outside the 32-bit range (after the reduction) raises Overflow (6).
std::string VariantToText(const platform::com::Variant& value);

// The value-list entries "k:text" of the set bits k of value, joined by "|", reading each text without the
// element's bit encoding (restored afterwards); bits without a text are left out.
std::string BitsToEnumTextList(const platform::com::Variant& value, clsDataElement& element);

} // namespace datamodel
