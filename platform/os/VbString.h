// VB string functions on UTF-8 texts, counting in characters: Len, Left, Mid, Right, InStr, UCase ...
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::os {

// Texts are UTF-8 and every length and position here counts characters (code points), 1-based where
// VB is 1-based. A byte that is not part of a well-formed UTF-8 sequence counts as one character and is
// kept as it is. Where VB raises "Invalid procedure call or argument" (a negative length, a start
// below 1) these functions throw platform::com::ComError number 5.

enum CompareMethod : int32_t {
    vbBinaryCompare = 0, // code by code
    vbTextCompare = 1    // ignoring letter case (UpperChar)
};

// Letter case of one character: ASCII, Latin-1 (ä/Ä, ÿ/Ÿ), Latin Extended-A (š/Š, œ/Œ, ž/Ž, ł/Ł ...),
// basic Greek and Cyrillic. Every other character, ß included, is its own upper and lower case.
char32_t UpperChar(char32_t ch);
char32_t LowerChar(char32_t ch);

int32_t Len(std::string_view text);
std::string Left(std::string_view text, int32_t length);
std::string Right(std::string_view text, int32_t length);
// From character `start` (1-based) to the end, or `length` characters; a start past the end gives "".
std::string Mid(std::string_view text, int32_t start);
std::string Mid(std::string_view text, int32_t start, int32_t length);

// Position (1-based) of the first `find` in `text` at or after `start`, 0 when there is none. As VB: an
// empty `text` gives 0; an empty `find` gives `start` (0 when start is past the end plus one).
int32_t InStr(std::string_view text, std::string_view find, CompareMethod compare = vbBinaryCompare);
int32_t InStr(int32_t start, std::string_view text, std::string_view find,
              CompareMethod compare = vbBinaryCompare);
// Position of the last `find` that lies wholly within the first `start` characters (-1: the whole text).
int32_t InStrRev(std::string_view text, std::string_view find, int32_t start = -1,
                 CompareMethod compare = vbBinaryCompare);

std::string UCase(std::string_view text);
std::string LCase(std::string_view text);

// Remove blanks (U+0020 only, as VB does; tabs and line ends stay).
std::string Trim(std::string_view text);
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);

std::string Space(int32_t count);
// `count` times the character; the text form takes the first character of `text` (error 5 when empty).
std::string String(int32_t count, char32_t ch);
std::string String(int32_t count, std::string_view text);

// VB's Replace: the result starts at character `start` of `expression` (the characters before it are
// dropped, as VB does), with at most `count` occurrences of `find` replaced, left to right (-1: all).
std::string Replace(std::string_view expression, std::string_view find, std::string_view replaceWith,
                    int32_t start = 1, int32_t count = -1, CompareMethod compare = vbBinaryCompare);

// Equality ignoring letter case as vbTextCompare understands it.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Chr: the character of a Windows-1252 code (0 to 255); ChrW: of a Unicode code point. Error 5 outside.
std::string Chr(int32_t code);
std::string ChrW(int32_t code);
// Asc: the Windows-1252 code of the first character, 63 ("?") for a character outside the code page,
// as the ANSI conversion gives it; AscW: its code point. Error 5 for an empty text.
int32_t Asc(std::string_view text);
int32_t AscW(std::string_view text);

} // namespace platform::os
