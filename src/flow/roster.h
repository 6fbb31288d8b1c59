// The party roster: the four members' names, a bar to choose one, and the character sheet
// for the one chosen.
#pragma once

namespace flow {

void show_roster();
void list_party_names();

}  // namespace flow
