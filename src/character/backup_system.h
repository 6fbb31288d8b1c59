// The system's part of the backups: folders, copying, listing and removing files, and the
// time stamp. backup.cpp has POSIX's, backup_windows.cpp Windows'.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace character {

// Makes every missing folder of `path`, private to the user; whether it is a folder then.
bool make_folders(const std::string& path);

// Copies `source` into a new file `target`; empty, or why not, in the user's words. `taken`
// when `target` is there already.
std::string copy_file(const std::string& source, const std::string& target, bool& taken);

// The names in `folder`; empty when it cannot be read.
std::vector<std::string> folder_entries(const std::string& folder);

void remove_file(const std::string& path);

// The local time as YYYYmmdd-HHMMSS.
std::string time_stamp(std::time_t time);

}  // namespace character
