// The passes over a party member's record in the save file named by save_path, between it and
// the member held in memory. Each pass opens the file, moves forward through it with relative
// skips, and closes it.
#pragma once

#include <array>

#include "character/record_layout.h"
#include "character/run_globals.h"
#include "character/save_file.h"
#include "character/store_outcome.h"

namespace character {

using PartyNames = std::array<std::array<char, 24>, party_size>;

// The passes over the file named by save_path. Each returns its outcome and shows nothing;
// after a failure nothing half-read has reached memory.

// Whether the file can be edited at all: opens for reading and writing, is a regular file and
// holds every byte the passes touch.
SaveFailure check_file();
// The name pass: the text of each member's 23-byte Real name field.
SaveFailure read_names(PartyNames& names);
// The member at party_slot into character_fields and nickname; real_name is not read.
SaveFailure load_member();
// Writes the member held in memory at party_slot. The member in the file ends all old or all
// new; nothing is written when the file is not the one, or the member not the bytes, that the
// last load or save found.
StoreOutcome save_member();

}  // namespace character
