// PropertyBagXml: the stable XML form in which the frame keeps property bags in its project file.
//
// The form (version 1). It is stored in project files, so it only ever grows compatibly:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <PropertyBag version="1">
//     <Property name="PHYS/TAG_DESC" type="String" value="FT-101" />
//     <Property name="PHYS/TAG_DESC.Unit" type="Integer" value="1349" />
//     <Property name="Factor" type="Single" value="0.1" />
//     <Property name="Raw" type="ByteArray" lbound="0" value="01AB" />
//     <Property name="List" type="Array" lbound="1">
//       <Item type="Integer" value="3" />
//       <Item type="Array" lbound="0"><Item type="Null" /></Item>
//     </Property>
//   </PropertyBag>
//
// One <Property> per entry, in the bag's order; `type` is the kind:
//   Empty, Null          no value
//   Integer, Long, Byte  decimal integer ("-32768")
//   Single, Double, Date the shortest decimal text that reads back to the same bits ("0.1", "-0",
//                        "1e+20"; a Date is its day serial since 1899-12-30), or "NaN", "INF", "-INF"
//                        (a NaN reads back as the quiet NaN; its sign and payload are not kept)
//   Boolean              "True" or "False"
//   Decimal              every digit of its scale, "." as separator ("-1.50")
//   String               value = the UTF-8 text; a text that is not valid UTF-8 or holds a control
//                        character below U+0020 is written as hex="..." (its bytes, two upper-case hex
//                        digits each) instead, because XML cannot carry those characters unchanged
//   ByteArray            lbound = lower bound, value = the bytes in hex ("" for none)
//   Array                lbound = lower bound, one <Item> child per element, each an element like
//                        <Property> without a name; arrays nest up to MaxArrayNesting levels
// A name is written as name="..." or, under the same rule as String values, as nameHex="...".
// The numeric texts never depend on the user locale. Object references cannot be stored.
//
// The loader accepts exactly this form: lower-case hex digits, comments and unknown attributes are
// tolerated; an unknown element, a missing or malformed attribute, text content, a value outside its
// kind's range, a name given twice (names are compared as the bag compares them) or a version other
// than 1 rejects the whole document. No DTD or entity declaration is processed.
#pragma once

#include "platform/com/PropertyBag.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::xml {

// Arrays of arrays are stored up to this depth (an array directly in a property is depth 1).
inline constexpr int MaxArrayNesting = 64;

// "Illegal parameter": raised by SavePropertyBag for a bag that holds an object reference or arrays
// nested deeper than MaxArrayNesting.
constexpr int32_t errCantStoreValue = 330;

// The XML text of the bag. Raises ComError errCantStoreValue naming the property that cannot be stored.
std::string SavePropertyBag(const platform::com::PropertyBag& bag);
// The same without raising: false with a message in *error (when given) and xml left unchanged.
bool SavePropertyBag(const platform::com::PropertyBag& bag, std::string& xml, std::string* error);

// Reads a bag saved by SavePropertyBag. On success `out` is replaced by the bag read; on failure it is
// left unchanged, the result is false and *error (when given) says what is wrong and where
// ("line 3, column 5: ...").
bool LoadPropertyBag(std::string_view xml, platform::com::PropertyBag& out, std::string* error);

} // namespace platform::xml
