// The backups' system calls on POSIX.
#include "character/backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "character/backup_system.h"

namespace character {
namespace {

// Supplies the POSIX side of keeping backups: naming the folder and the time stamp, making
// folders, copying a file, listing and removing. Failures come back as return values, and a failed
// copy as a sentence for the user. copy_file reads in blocks and hands each to write_all, which
// carries on after short or interrupted writes and counts a write of zero bytes as failure, so it
// cannot loop forever.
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

}  // namespace

// Makes each missing parent in turn: "/a/b" tries "/a", then "/a/b". The search starts past index
// 1, so the root itself is never tried.
bool make_folders(const std::string& path) {
    for (std::size_t slash = 1; slash != std::string::npos;) {
        slash = path.find('/', slash + 1);
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also what mkdir gives for a plain file of that name, so only this check proves a
    // folder is there.
    struct stat folder {};
    return ::stat(path.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
}

// An empty result means success only if `taken` is false; `taken` is set only when creating the
// target fails.
std::string copy_file(const std::string& source, const std::string& target, bool& taken) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (in < 0) return "The file could not be read.";
    // O_EXCL refuses an existing target, so an earlier copy is never overwritten.
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        // Kept before close, which may change errno.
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
    // Late write errors can surface in fsync or close, so both count; the first reason found is
    // kept.
    if (reason.empty() && ::fsync(out) != 0) reason = why_not_written(errno);
    if (::close(out) != 0 && reason.empty()) reason = why_not_written(errno);
    ::close(in);                                    // only read from: nothing to lose
    if (!reason.empty()) ::unlink(target.c_str());  // a torn copy left behind is only clutter
    return reason;
}

// Unsorted, with "." and ".." included; empty if the folder cannot be opened.
std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);  // only read from: nothing to lose
    return names;
}

void remove_file(const std::string& path) {
    ::unlink(path.c_str());  // an old backup that stays is kept one run longer, no more
}

std::string time_stamp(std::time_t time) {
    std::tm local{};
    ::localtime_r(&time, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

// An unset, empty or relative variable is passed over; with neither usable the result is empty.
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

}  // namespace character
