// ParamStatusIcons: the status picture and tool tip of a parameter control, and the bit-list texts of values.
#pragma once

#include "platform/com/Variant.h"
#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::controls {
class ctlParameter;
} // namespace platform::controls

namespace platform::ui {
class ImageList;
} // namespace platform::ui

namespace datamodel {

class clsDataElement;

// The "text" of key in the dictionary section "keys", or the key itself when the dictionary has none
// (no placeholders filled in, no references expanded).
std::string GetDictionaryText(platform::runtime::DTMContext& context, std::string_view key);

// Chooses the status picture and its tool tip from the element's flags, ranges, optional mark, required
// user level and stored values, and writes the tool tip, then the picture, to the control. The first rule
// that matches wins: communication error, other error (the element's CmdErr as tool tip when it has one),
// out of range (with the ranges in the transient unit), other input error, needed, changed, dynamic
// (alternating "Dynamic1"/"Dynamic2"), optional, locked by user level, device command ("Blank", no tool
// tip), then "Initial", "OnlineValue" or "SavedValue". The out-of-range rule takes the code 0x4000 of the
// input-error field only; "text too long" and "character not allowed" show as input errors. A key that
// the image list lacks (or no image list) shows no picture.
void UpdateParamStatusIcon(platform::controls::ctlParameter& control, const platform::ui::ImageList* images,
                           const clsDataElement& element, platform::runtime::DTMContext& context);

// The entry number that names "no bit set" in the element's value list (8 x length for a byte array, 8,
// 16 or 32 by the integer type), or -1 when the type has none or the value list has no text for it. The
// list is read without bit encoding, which would answer every entry list.
int32_t NoneSetEntry(clsDataElement& element);

// The bit-list text of the element's transient value (VariantToText); for a bit-list element (control
// type 4) whose value is zero, its none-set entry is set as well.
std::string BuildBitListValue(clsDataElement& element);
// The element value of a bit-list text: the none-set entry taken out, then BitListToTypedValue.
platform::com::Variant BitListToValue(std::string_view list, clsDataElement& element);

// The value of a bit-list text (entries "|"-separated, lowest bit first; an entry is set when it is
// numeric and not 0; an empty text has no entries) in an element value type: a byte array of at least
// length bytes (Empty for no entries); else a 32-bit word, entries beyond 31 setting bit 31, as Byte (2),
// Long (3, 4, 6, 7), Integer with bit 15 as the sign (5) or unsigned Double (16). Null for any other type
// and for a word that does not fit the type: a Byte with bits above 7, an Integer with bits above 15.
platform::com::Variant BitListToTypedValue(std::string_view list, int32_t valueType, int32_t length);

// The list with entry index set to "1" (True) or "" (False), padded with empty entries up to it.
// A negative index raises Invalid procedure call (5).
std::string SetBitListEntry(std::string_view list, int32_t index, bool value);
// The list without its last entry ("" stays "").
std::string DropLastListEntry(std::string_view list);

} // namespace datamodel
