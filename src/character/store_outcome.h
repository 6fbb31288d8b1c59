// What became of a write of members to a save file: the one outcome the sheet's save and the
// commands both tell the user of, each in its own words.
#pragma once

#include <string>

#include "character/save_file.h"

namespace character {

enum class Stored {
    saved,
    not_saved,  // nothing changed in the file: `failure` says why
    changed,    // the file is not as it was read: nothing written
    no_backup,  // no backup could be made: nothing written
    damaged,    // not written, and the old bytes could not be put back
};

struct StoreOutcome {
    Stored result;
    SaveFailure failure = SaveFailure::none;  // why it was not saved, or may be damaged
    std::string reason = {};                  // no_backup: why no copy could be made
    std::string backup = {};                  // damaged: the copy made in this run, or empty
};

}  // namespace character
