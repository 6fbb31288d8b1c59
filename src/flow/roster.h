// The party roster: the four members' names, a bar to choose one, and the character sheet
// for the one chosen.
#pragma once

namespace flow {

// Checks the file named by save_path, then runs the roster until Esc; returns with its window
// closed and key_code 0. An unusable file is reported and the roster does not open.
void show_roster();
// Prints the four names from the file; false, with nothing printed, when they could not be read.
bool list_party_names();

}  // namespace flow
