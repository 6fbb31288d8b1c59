// Code page 437: the screen's character set, and its Unicode equivalents.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace host {

// The glyph each of the 256 codes shows; 0x00 is a blank.
extern const std::array<char32_t, 256> cp437_to_unicode;

// The code of a typed character, for 0x20 to 0xFF; controls have no glyph to type.
std::optional<std::uint8_t> unicode_to_cp437(char32_t c);

// ASCII look-alike of a code, for terminals whose locale is neither UTF-8 nor C.
char cp437_to_ascii(std::uint8_t code);

void append_utf8(std::string& out, char32_t c);

// A name's bytes as cells: UTF-8 decoded, characters CP437 lacks and bad bytes as '?'.
std::string utf8_to_cp437(const std::string& bytes);

}  // namespace host
