// Copies of save files as they were before this run first wrote to them, in the user's state
// folder: a folder of their own for each real folder of saves, the newest ten of each file. The
// system's calls are those of save_file_calls.h; where the state folder is, backup_posix.cpp
// and backup_windows.cpp.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "character/save_file.h"
#include "character/save_file_calls.h"

namespace character {

// Whether a save first makes its copy; --no-backup turns it off. Kept in backup_state.
extern bool& backups_enabled;
constexpr int backups_kept = 10;
// The file beside a folder's copies that names the folder of saves they came from.
constexpr const char* backup_source_name = "source";

// $XDG_STATE_HOME/fenedit/backups, or ~/.local/state/fenedit/backups (the home from the
// password database when HOME is not set); empty when none can be named.
std::string backup_folder();

// The folder in backup_folder() for the copies of the saves listed beside `path`: named from
// that folder as the system resolves it, so that every spelling of it has the same; empty when
// it cannot be told.
std::string backup_folder_of(const std::string& path);

// Before the first save of the file `path` names in this run (again when another file has
// been put in its place since), copies `file`, opened from `path` and checked, into the
// backup folder of its folder as NAME.YYYYmmdd-HHMMSSZ (UTC; -2, -3 ... after the stamp for
// later copies of that second), never sorting before a copy already there. A file larger than
// whole_file_limit is not copied. Empty when the copy is there (or none is wanted); otherwise
// why it could not be made, in the user's words. The copy stays only once settle_backup() is
// told the write went.
std::string back_up_before_first_save(const std::string& path, SaveFile& file);

// After the write that a new copy of `path` was made for: when it went (or may have gone), the
// copy is kept and the oldest past ten are dropped; when it did not, the copy goes again, so
// that a failure never pushes a good copy out.
void settle_backup(const std::string& path, bool written);

// The copy of `path` made in this run, or empty.
std::string backup_made_of(const std::string& path);

// Forgets which files have their copy, for a new run in the tests.
void forget_backups();

// A copy of a save file: where it is, when it was made, how large it is.
struct BackupCopy {
    std::string path;
    std::time_t made = 0;  // UTC
    std::int64_t size = 0;
    std::string folder, name;  // its folder in backup_folder(), and its name there
    unsigned long order = 0;   // among the copies of the same second
};
struct BackupCopies {
    std::vector<BackupCopy> copies;  // oldest first
    std::string why;                 // why they could not be listed, or empty
};
// The copies of the save file `path`: those in its folder's backup folder, and those of the
// earlier layouts whose `source` names the same real folder.
BackupCopies backups_of(const std::string& path);

// One of those copies opened to read, never through a link in the state folder.
Opened open_backup(const BackupCopy& copy);

// Syncs `fd`, again when a signal interrupted it; the error, or 0.
int sync_of(int fd);

// Copies `size` bytes of `in` into the new file `out`, leaving the holes of a sparse file
// holes. Empty, or why not in the user's words.
std::string copy_file_bytes(int in, int out, std::int64_t size);

}  // namespace character
