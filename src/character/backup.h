// Copies of save files as they were before this run first wrote to them, in the user's state
// folder, the newest ten of each file name. The system's calls stay in backup.cpp.
#pragma once

#include <string>

namespace character {

// Whether a save first makes its copy; --no-backup turns it off.
extern bool backups_enabled;
constexpr int backups_kept = 10;

// $XDG_STATE_HOME/fenedit/backups, or ~/.local/state/fenedit/backups; empty when neither can
// be named.
std::string backup_folder();

// Before the first save of `path` in this run, copies the file as it is into the backup folder
// as NAME.YYYYmmdd-HHMMSS and drops the oldest copies past ten. Empty when the copy is there
// (or none is wanted); otherwise why it could not be made, in the user's words.
std::string back_up_before_first_save(const std::string& path);

// The copy of `path` made in this run, or empty.
std::string backup_made_of(const std::string& path);

// Forgets which files have their copy, for a new run in the tests.
void forget_backups();

}  // namespace character
