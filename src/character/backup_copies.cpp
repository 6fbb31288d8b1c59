// Which saves have their copy, and which copies are kept: the same on every system.
#include <algorithm>
#include <ctime>
#include <map>
#include <vector>

#include "character/backup.h"
#include "character/backup_system.h"
#include "host/directory.h"

namespace character {

bool backups_enabled = true;

namespace {

std::map<std::string, std::string> made;  // save file -> its copy

// NAME.YYYYmmdd-HHMMSS, with -2, -3 ... after it when a copy of that second is there already.
bool is_copy_of(const std::string& entry, const std::string& name) {
    if (entry.size() < name.size() + 16 || entry.compare(0, name.size() + 1, name + ".") != 0) {
        return false;
    }
    const std::string stamp = entry.substr(name.size() + 1, 15);
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        if (i == 8 ? stamp[i] != '-' : (stamp[i] < '0' || stamp[i] > '9')) return false;
    }
    return true;
}

// Drops the oldest copies of `name` past the newest ten. A copy that cannot be removed only
// takes room; the save goes on.
void drop_old_copies(const std::string& folder, const std::string& name) {
    std::vector<std::string> copies;
    for (std::string& entry : folder_entries(folder)) {
        if (is_copy_of(entry, name)) copies.push_back(std::move(entry));
    }
    // The stamps sort by time; a -N suffix sorts after the copy of the same second.
    std::sort(copies.begin(), copies.end(), [&](const std::string& a, const std::string& b) {
        const std::string as = a.substr(name.size() + 1), bs = b.substr(name.size() + 1);
        if (as.substr(0, 15) != bs.substr(0, 15)) return as < bs;
        return as.size() != bs.size() ? as.size() < bs.size() : as < bs;
    });
    for (std::size_t i = 0; i + backups_kept < copies.size(); ++i) {
        remove_file(folder + host::path_separator + copies[i]);
    }
}

}  // namespace

std::string back_up_before_first_save(const std::string& path) {
    if (!backups_enabled || made.count(path) != 0) return {};
    const std::string folder = backup_folder();
    if (folder.empty()) return "No folder to keep it in.";
    if (!make_folders(folder)) return "Its folder cannot be made.";
    const std::string name = path.substr(path.find_last_of(host::path_separator) + 1);
    const std::string stamp = time_stamp(std::time(nullptr));
    for (int attempt = 1; attempt < 100; ++attempt) {
        std::string target = folder + host::path_separator + name + "." + stamp;
        // Appended piece by piece: g++ 12 -O3 -Wrestrict misreads "-" + a temporary.
        if (attempt > 1) target.append("-").append(std::to_string(attempt));
        bool taken = false;
        const std::string reason = copy_file(path, target, taken);
        if (taken) continue;
        if (!reason.empty()) return reason;
        made[path] = target;
        drop_old_copies(folder, name);
        return {};
    }
    return "It could not be written.";
}

std::string backup_made_of(const std::string& path) {
    const auto found = made.find(path);
    return found == made.end() ? std::string() : found->second;
}

void forget_backups() {
    made.clear();
}

}  // namespace character
