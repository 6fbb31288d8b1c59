// The character layer's run state: the member in memory, the file it comes from, and the
// layer's own state, each put back as at the start of a run in one place.
#include "character/character_state.h"

#include "character/backup_state.h"

namespace character {

std::string save_path;
int party_slot = 0;
CharacterFields character_fields{};
std::array<char, 10> nickname{};
std::array<char, 24> real_name{};

CharacterState character_state;

void reset_character_state() {
    save_path.clear();
    party_slot = 0;
    character_fields = {};
    nickname = {};
    real_name = {};
    character_state = CharacterState{};
    backup_state = BackupState{};
}

}  // namespace character
