// Copies of save files as they were before this run first wrote to them, in the user's state
// folder: a folder of their own for each folder of saves, the newest ten of each file. The
// system's calls are those of save_file_calls.h; where the state folder is, backup_posix.cpp
// and backup_windows.cpp.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "character/save_file.h"

namespace character {

// Whether a save first makes its copy; --no-backup turns it off.
extern bool backups_enabled;
constexpr int backups_kept = 10;
// The file beside a folder's copies that names the folder of saves they came from.
constexpr const char* backup_source_name = "source";

// $XDG_STATE_HOME/fenedit/backups, or ~/.local/state/fenedit/backups (the home from the
// password database when HOME is not set); empty when none can be named.
std::string backup_folder();

// The folder in backup_folder() for the copies of the saves listed beside `path`.
std::string backup_folder_of(const std::string& path);

// Before the first save of the file `path` names in this run (again when another file has
// been put in its place since), copies `file`, opened from `path` and checked, into the
// backup folder of its folder as NAME.YYYYmmdd-HHMMSSZ (UTC), and drops the oldest copies past
// ten. A file larger than whole_file_limit is not copied. Empty when the copy is there (or none is
// wanted); otherwise why it could not be made, in the user's words.
std::string back_up_before_first_save(const std::string& path, SaveFile& file);

// The copy of `path` made in this run, or empty.
std::string backup_made_of(const std::string& path);

// Forgets which files have their copy, for a new run in the tests.
void forget_backups();

// A copy of a save file: where it is, when it was made, how large it is.
struct BackupCopy {
    std::string path;
    std::time_t made = 0;  // UTC
    std::int64_t size = 0;
};
// The copies of the save file `path`, oldest first.
std::vector<BackupCopy> backups_of(const std::string& path);

}  // namespace character
