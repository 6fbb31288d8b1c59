// The copies in the backups folder of a save file's name, newest first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace commands {

struct BackupCopy {
    std::string path;
    std::string time;  // YYYY-mm-dd HH:MM:SS, local time, from the copy's name
    std::uintmax_t size = 0;
};

std::vector<BackupCopy> backups_of(const std::string& save_path);

}  // namespace commands
