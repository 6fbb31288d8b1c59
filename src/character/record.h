// One party member's record in a save file, and the member held in memory while it is edited.
#pragma once

#include <array>
#include <cstdint>

namespace character {

constexpr int party_size = 4;

// The highlighted roster line, which is also the number of the member's record.
extern int party_slot;

// Age, sex, seven attributes and nineteen skills.
using CharacterFields = std::array<std::uint16_t, 28>;
extern CharacterFields character_fields;

extern std::array<char, 10> nickname;   // at most 9 characters and a NUL
extern std::array<char, 24> real_name;  // at most 23 characters and a NUL

void load_character();
void store_character();

}  // namespace character
