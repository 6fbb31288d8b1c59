// The record's passes as the screens call them: on a failure the user is told
// (record_messages.h) and the result is false.
#pragma once

#include "character/record.h"

namespace character {

bool check_save_file();
bool read_party_names(PartyNames& names);
bool load_character();

}  // namespace character
