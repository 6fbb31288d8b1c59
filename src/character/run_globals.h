// The character in memory, shared by the flow, the passes and the sheet for the whole run
// (defined with the layer's other run state in character_state.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace character {

// The full path of the save file chosen at the last pick.
extern std::string save_path;

// The highlighted roster line, which is also the number of the member's record.
extern int party_slot;

// Age, sex, seven attributes and nineteen skills.
using CharacterFields = std::array<std::uint16_t, 28>;
extern CharacterFields character_fields;

extern std::array<char, 10> nickname;  // at most 9 characters and a NUL
// At most 23 characters and a NUL. No pass loads it: the roster puts it here before the sheet
// opens, read back from its own line (the name pass's text, trailing blanks cut); the sheet
// edits it and the save writes it.
extern std::array<char, 24> real_name;

// The file, the member, the layer's own state and the backups as at the start of a run.
void reset_character_state();

}  // namespace character
