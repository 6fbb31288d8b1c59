// The backup unit's run state: the copies this run made and whether it makes them, in one
// struct, so that reset_character_state starts the next run from BackupState{}.
#pragma once

#include <map>
#include <string>

#include "character/save_file.h"

namespace character {

// The copy of one save made before this run first wrote to it.
struct CopyMadeThisRun {
    FileIdentity identity;      // the file it was made from
    std::string folder, entry;  // the copy: its folder in the backups folder, and its name there
    bool settled = false;       // the write it was made for has gone
    friend bool operator==(const CopyMadeThisRun&, const CopyMadeThisRun&) = default;
};

struct BackupState {
    std::map<std::string, CopyMadeThisRun> copies;  // by the save's path as opened
    bool enabled = true;                            // --no-backup turns it off
    friend bool operator==(const BackupState&, const BackupState&) = default;
};

extern BackupState backup_state;

}  // namespace character
