// GUID texts in registry form: fresh random GUIDs and stable name-based class ids.
#pragma once

#include <string>
#include <string_view>

namespace platform::com {

// A new random GUID (libuuid) in registry form: upper-case hex,
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (38 characters) with braces, 36 without.
std::string NewGuidString(bool braces = true);

// A name-based UUID (version 5, SHA-1) of the text, in the namespace of this component's classes,
// in the same registry form. The same text gives the same id on every machine and in every build, so
// class ids can be stored in project files. The text is hashed byte for byte: "a.B" and "A.b" differ.
std::string NameBasedClassId(std::string_view name, bool braces = true);

// True for a GUID in registry form with or without braces (hex digits of either case); false for
// anything else, including unbalanced braces and surrounding blanks.
bool IsGuidText(std::string_view text);

// The 36-character upper-case form of a GUID text accepted by IsGuidText (braces dropped), or an empty
// text when it is not one; lets two spellings of one GUID be compared.
std::string NormalizeGuidText(std::string_view text);

} // namespace platform::com
