/*
 * Runs each pass and gives its failure straight to told_unless_usable, so a false result has
 * already been explained.
 */
#include "character/record_screens.h"

#include "character/record_messages.h"

namespace character {

bool check_save_file() {
    return told_unless_usable(check_file());
}

bool read_party_names(PartyNames& names) {
    return told_unless_usable(read_names(names));
}

bool load_character() {
    return told_unless_usable(load_member());
}

}  // namespace character
