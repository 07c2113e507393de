// HexText: bytes as text of two hex digits each, the form byte arrays take in stored and exchanged documents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::com {

// The value of one hex digit of either case; -1 for any other character.
int HexDigitValue(char c);

// Two upper-case digits per byte ("01AB").
std::string BytesToHexText(const uint8_t* bytes, std::size_t count);
std::string BytesToHexText(const std::vector<uint8_t>& bytes);

// The bytes of a text of digit pairs (either case); nullopt for an odd length or any other character.
std::optional<std::vector<uint8_t>> HexTextToBytes(std::string_view text);

} // namespace platform::com
