// Code page: UTF-8 decoding and encoding, and conversion between UTF-8 and Windows-1252.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::os {

// Decodes the character that starts at byte `pos` of `text` and moves `pos` past it. A malformed,
// overlong or truncated sequence, a surrogate or a code point above U+10FFFF consumes exactly one byte
// and answers false (`ch` then holds that byte's value), so every byte string splits into "characters"
// the same way everywhere in the system. `pos` must be below `text.size()`.
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& ch);

// Appends the UTF-8 form of `ch`; a surrogate or a value above U+10FFFF appends U+FFFD.
void AppendUtf8(std::string& out, char32_t ch);
std::string EncodeUtf8(char32_t ch);

// The text in Windows-1252. A character the code page cannot hold, and every byte of a malformed
// UTF-8 sequence, becomes "?". The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) stand for the C1 control characters of the same value, as the Windows converter maps them, so
// any byte string survives Cp1252ToUtf8 followed by Utf8ToCp1252 unchanged.
std::string Utf8ToCp1252(std::string_view utf8);

// The Windows-1252 bytes as UTF-8; every byte maps to exactly one character.
std::string Cp1252ToUtf8(std::string_view bytes);

// The code (0 to 255) of a character in Windows-1252, or -1 when the code page has no such character.
// -1 rather than the 63 of "?" so that a character check (a range of allowed codes) refuses a character
// that cannot be stored, instead of accepting it as a question mark.
int Cp1252Code(char32_t ch);

// The code of the first character of a UTF-8 text; -1 for an empty text, a malformed first sequence or
// a character outside the code page.
int Cp1252Code(std::string_view utf8);

// The character with Windows-1252 code `code` (0 to 255) as UTF-8; empty for a code outside 0 to 255.
std::string Cp1252Char(int code);

} // namespace platform::os
