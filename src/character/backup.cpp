#include "character/backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>
#include <vector>

namespace character {

bool backups_enabled = true;

namespace {

std::map<std::string, std::string> made;  // save file -> its copy

// Makes every missing folder of `path`, private to the user.
bool make_folders(const std::string& path) {
    for (std::size_t slash = 1; slash != std::string::npos;) {
        slash = path.find('/', slash + 1);
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat folder {};
    return ::stat(path.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
}

bool write_all(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t put = ::write(fd, bytes, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

const char* why_not_written(int error) {
    return error == ENOSPC || error == EDQUOT ? "There is no room for it."
                                              : "It could not be written.";
}

// Copies `source` into a new file `target`; empty, or why not. `taken` when `target` is there.
std::string copy_file(const std::string& source, const std::string& target, bool& taken) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (in < 0) return "The file could not be read.";
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);  // only read from: nothing to lose
        taken = error == EEXIST;
        return taken ? "" : why_not_written(error);
    }
    std::string reason;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) reason = "The file could not be read.";
        if (got <= 0) break;
        if (!write_all(out, buffer, static_cast<std::size_t>(got))) {
            reason = why_not_written(errno);
            break;
        }
    }
    if (reason.empty() && ::fsync(out) != 0) reason = why_not_written(errno);
    if (::close(out) != 0 && reason.empty()) reason = why_not_written(errno);
    ::close(in);  // only read from: nothing to lose
    if (!reason.empty()) ::unlink(target.c_str());
    return reason;
}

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
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> copies;
    while (const dirent* entry = ::readdir(dir)) {
        if (is_copy_of(entry->d_name, name)) copies.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    // The stamps sort by time; a -N suffix sorts after the copy of the same second.
    std::sort(copies.begin(), copies.end(), [&](const std::string& a, const std::string& b) {
        const std::string as = a.substr(name.size() + 1), bs = b.substr(name.size() + 1);
        if (as.substr(0, 15) != bs.substr(0, 15)) return as < bs;
        return as.size() != bs.size() ? as.size() < bs.size() : as < bs;
    });
    for (std::size_t i = 0; i + backups_kept < copies.size(); ++i) {
        ::unlink((folder + "/" + copies[i]).c_str());
    }
}

}  // namespace

std::string backup_folder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is to be ignored.
    if (state != nullptr && state[0] == '/') return std::string(state) + "/fenedit/backups";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/state/fenedit/backups";
    }
    return {};
}

std::string back_up_before_first_save(const std::string& path) {
    if (!backups_enabled || made.count(path) != 0) return {};
    const std::string folder = backup_folder();
    if (folder.empty()) return "No folder to keep it in.";
    if (!make_folders(folder)) return "Its folder cannot be made.";
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int attempt = 1; attempt < 100; ++attempt) {
        std::string target = folder + "/" + name + "." + stamp;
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
