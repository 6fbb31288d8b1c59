#include "character/record.h"

namespace character {

int party_slot = 0;
CharacterFields character_fields{};
std::array<char, 10> nickname{};
std::array<char, 24> real_name{};

void load_character() {}  // not built yet

void store_character() {}

}  // namespace character
