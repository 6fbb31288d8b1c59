// The whole program on random keys: arrows, PgUp and PgDn, Tab, typed names, F10, Esc and
// Enter, over save files of random bytes and sizes, with every save checked against the sheet
// the user saw when F10 was pressed, and every member the roster's v put in place against the
// member its c copied.
#pragma once

#include <cstdint>
#include <string>

namespace test {

struct SoakReport {
    long keys = 0;
    long saves = 0;         // F10 on a sheet, each checked in the file afterwards
    int members_saved = 0;  // of the 16 members of the four save files, how many were saved
    long runs = 0;          // runs of the program from its title screen to its end
    std::string failure;    // empty when every check held
};

// Runs the program again and again on the scripted backend until `keys` keys have been
// pressed, in a directory of its own (a file system in memory where there is one), with the
// backups in a directory of its own too. Checked after every save: the file has its size, no
// byte outside the member's fields changed, and the fields hold what the sheet showed. The
// other files never change.
SoakReport run_soak(std::uint64_t seed, long keys);

}  // namespace test
