// The character sheet: one member's thirty values, a bar to choose one, and the keys that
// change it; and the one-line editor for the two names.
#pragma once

#include <cstdint>

namespace character {

void edit_character();
void edit_text_field(char* text, std::uint16_t row, std::uint16_t column, std::uint16_t max_length);

}  // namespace character
