// The copies are told by their names, NAME.YYYYmmdd-HHMMSS with -2, -3 ... for a second's
// later copies, so they sort by time as text.
#include "commands/backup_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "character/backup.h"
#include "character/backup_system.h"
#include "commands/party_edit.h"
#include "host/directory.h"

namespace commands {
namespace {

// Accepts the name, a dot, eight digits, a dash and six digits, then optionally a dash and more
// digits. The length test comes first, so the loop can index 15 characters; a bare trailing dash
// is refused.
bool is_copy_of(const std::string& entry, const std::string& name) {
    if (entry.size() < name.size() + 16 || entry.compare(0, name.size() + 1, name + ".") != 0) {
        return false;
    }
    const std::string stamp = entry.substr(name.size() + 1);
    for (std::size_t i = 0; i < 15; ++i) {
        if (i == 8 ? stamp[i] != '-' : (stamp[i] < '0' || stamp[i] > '9')) return false;
    }
    if (stamp.size() == 15) return true;
    return stamp[15] == '-' && stamp.size() > 16 &&
           stamp.find_first_not_of("0123456789", 16) == std::string::npos;
}

// The count after a stamp's "-", 1 for none.
unsigned long attempt_of(const std::string& stamp) {
    // Relies on is_copy_of having let only digits through. Six of them at most are converted, so
    // stoul cannot overflow and throw.
    return stamp.size() > 16 ? std::stoul(stamp.substr(16, 6)) : 1;
}

}  // namespace

std::vector<BackupCopy> backups_of(const std::string& save_path) {
    const std::string folder = character::backup_folder();
    const std::string name = file_name_of(save_path);
    std::vector<std::string> stamps;
    if (folder.empty()) return {};
    for (const std::string& entry : character::folder_entries(folder)) {
        if (is_copy_of(entry, name)) stamps.push_back(entry.substr(name.size() + 1));
    }
    // Newest first: by the 15 characters of date and time, then by the count as a number, because
    // as text -10 would sort below -2. The copy with no count comes last within its second.
    std::sort(stamps.begin(), stamps.end(), [](const std::string& a, const std::string& b) {
        if (a.compare(0, 15, b, 0, 15) != 0) return a.compare(0, 15, b, 0, 15) > 0;
        return attempt_of(a) > attempt_of(b);
    });
    std::vector<BackupCopy> copies;
    for (const std::string& stamp : stamps) {
        BackupCopy copy;
        copy.path = folder + host::path_separator + name + "." + stamp;
        copy.time = stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " +
                    stamp.substr(9, 2) + ":" + stamp.substr(11, 2) + ":" + stamp.substr(13, 2);
        std::error_code error;
        const std::filesystem::path file(reinterpret_cast<const char8_t*>(copy.path.c_str()));
        // Folders of a matching name, and copies removed since the listing, are left out instead
        // of failing the whole list.
        if (!std::filesystem::is_regular_file(file, error)) continue;
        copy.size = std::filesystem::file_size(file, error);
        if (error) continue;
        copies.push_back(std::move(copy));
    }
    return copies;
}

}  // namespace commands
