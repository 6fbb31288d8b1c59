// The character sheet: one member's thirty values, a bar to choose one, and the keys that
// change it; and the one-line editor for the two names.
#pragma once

#include <cstdint>

#include "host/keys.h"

namespace character {

// The keys that end the sheet and save the member: F10, and Ctrl+S and Alt+0 for terminals
// that take F10 for their own menu.
bool is_save_key(host::Key key);

// Loads the member and runs the sheet until Esc or a save key, leaving its window open. Returns
// false, with no window opened, when the member could not be loaded or the window could not
// be opened (the user has been told).
bool edit_character();
// Edits a terminated text in place, echoed in the bar's colours, until a plain Enter.
void edit_text_field(char* text, std::uint16_t row, std::uint16_t column, std::uint16_t max_length);

}  // namespace character
