// The save file's and the backups' system calls on POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <memory>
#include <string>

#include "character/save_file_calls.h"

namespace character {
namespace {

// A user's share of the disk used up is, to the user, a full disk.
int write_error() {
    // Called straight after a failed call, before anything else can change errno. EDQUOT becomes
    // ENOSPC, so callers need to test for only one code.
    return errno == EDQUOT ? ENOSPC : errno;
}

// A short count passes through as success: asking for 100 bytes and getting 60 gives {60, 0}, and
// a read at the end of the file gives {0, 0}.
Moved moved(ssize_t count) {
    if (count < 0) return {0, write_error()};
    return {static_cast<long>(count), 0};
}

int result_of(int returned) {
    return returned != 0 ? errno : 0;
}

// The folder a path lists its file in, and the file's name there.
std::pair<std::string, std::string> split_path(const std::string& path) {
    // "a.sav" gives {".", "a.sav"} and "/a.sav" gives {"/", "a.sav"}. A path ending in a slash
    // gives an empty name, which open_folder_then refuses with EISDIR.
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

int file_flags(bool update) {
    // O_NONBLOCK: a FIFO or device swapped in must not hang us.
    return (update ? O_RDWR : O_RDONLY) | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
}

// A regular file is read and written as one that blocks.
Opened opened_file(int fd) {
    // errno must be read here, before fstat or fcntl can overwrite what the open left in it.
    if (fd < 0) return {-1, errno};
    struct stat status {};
    // Anything but a regular file is still returned as opened and stays non-blocking; status()
    // then reports it as not regular.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return {fd, 0};
}

std::string real_path(const std::string& path) {
    const std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
    return real ? std::string(real.get()) : std::string();
}

// Closes the descriptors it holds, the innermost folder last in the list.
struct FolderChain {
    std::vector<int> fds;
    ~FolderChain() {
        for (const int fd : fds) ::close(fd);  // folders, only read
    }
    void back_to_base() {
        // The first descriptor stays: it is the base folder, below which the walk must not go.
        while (fds.size() > 1) {
            ::close(fds.back());
            fds.pop_back();
        }
    }
};

// Puts the parts of `path` before those still waiting, working from the last part to the first so
// that they end up in order. Empty parts are dropped: "old//a.sav" before a waiting "x" gives
// "old", "a.sav", "x".
void push_parts(std::deque<std::string>& parts, const std::string& path) {
    std::size_t end = path.size();
    while (end > 0) {
        const std::size_t slash = path.rfind('/', end - 1);
        const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
        if (end > start) parts.push_front(path.substr(start, end - start));
        if (slash == std::string::npos) break;
        end = slash;
    }
}

// The walk from the folder `base`; with `where`, the folder the file lies in and its name there.
Opened stepwise(int base, const std::string& folder, const std::string& name, bool update,
                Located* where = nullptr) {
    FolderChain chain;
    chain.fds.push_back(::dup(base));
    if (chain.fds.back() < 0) return {-1, errno};
    std::deque<std::string> parts;
    push_parts(parts, name);
    int links = 0;
    while (!parts.empty()) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            if (chain.fds.size() == 1) return {-1, EXDEV};
            ::close(chain.fds.back());
            chain.fds.pop_back();
            continue;
        }
        const bool last = parts.empty();
        const int flags = last ? file_flags(update) | O_NOFOLLOW
                               : O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        const int fd = ::openat(chain.fds.back(), part.c_str(), flags);
        if (fd >= 0) {
            if (last && where != nullptr) {
                where->folder = ::dup(chain.fds.back());
                where->name = part;
                if (where->folder < 0) {
                    const int error = errno;
                    ::close(fd);  // only opened
                    return {-1, error};
                }
            }
            if (last) return opened_file(fd);
            chain.fds.push_back(fd);
            continue;
        }
        const int error = errno;
        char target[PATH_MAX];
        const ssize_t length = ::readlinkat(chain.fds.back(), part.c_str(), target, sizeof target);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) return {-1, error};
        if (++links > 40) return {-1, ELOOP};
        std::string link(target, static_cast<std::size_t>(length));
        if (link.starts_with('/')) {
            // An absolute link may still lead into the folder.
            const std::string real = real_path(folder);
            const std::string inside = real == "/" ? real : real + "/";
            if (real.empty() || !link.starts_with(inside)) return {-1, EXDEV};
            link.erase(0, inside.size());
            chain.back_to_base();
        }
        push_parts(parts, link);
    }
    return {-1, EISDIR};  // the name ends in a folder
}

Opened open_folder_then(const std::string& path, bool update, bool stepwise_only) {
    const auto [folder, name] = split_path(path);
    if (name.empty()) return {-1, EISDIR};
    const int base = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base < 0) return {-1, errno};
    // ENOSYS as the starting value sends a stepwise_only call straight to the fallback below.
    Opened opened{-1, ENOSYS};
    if (!stepwise_only) {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(file_flags(update));
        // RESOLVE_BENEATH has the kernel refuse with EXDEV any step out of `base`, even if a part
        // is swapped during the lookup.
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        opened = opened_file(
            static_cast<int>(::syscall(SYS_openat2, base, name.c_str(), &how, sizeof how)));
    }
    // No openat2 on this kernel, or a link that openat2 refuses for being absolute, which may
    // still lead into the folder.
    if (opened.fd < 0 && (opened.error == ENOSYS || opened.error == EXDEV)) {
        // A link that really leaves the folder gets EXDEV here again, so trying twice lets nothing
        // more through.
        opened = stepwise(base, folder, name, update);
    }
    ::close(base);  // a folder, only read
    return opened;
}

Opened open_in_folder(const std::string& path, bool update) {
    return open_folder_then(path, update, false);
}

Located locate_in_folder(const std::string& path) {
    Located located;
    const auto [folder, name] = split_path(path);
    if (name.empty()) return {.error = EISDIR};
    const int base = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base < 0) return {.error = errno};
    const Opened opened = stepwise(base, folder, name, false, &located);
    ::close(base);  // a folder, only read
    located.fd = opened.fd;
    located.error = opened.error;
    if (opened.fd < 0 && located.folder >= 0) {
        ::close(located.folder);  // a folder, only read
        located.folder = -1;
    }
    return located;
}

// The path the system has for a descriptor's folder.
std::string path_of_descriptor(int fd) {
#ifdef F_GETPATH
    char path[PATH_MAX];
    if (::fcntl(fd, F_GETPATH, path) == 0) return path;
    return {};
#else
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path || path[0] != '/') return {};
    return std::string(path, static_cast<std::size_t>(length));
#endif
}

std::string real_folder(const std::string& path) {
    const std::string folder = split_path(path).first;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string real = path_of_descriptor(fd);
    ::close(fd);  // a folder, only read
    // Without /proc: the folder resolved by its name, which the user's own folders keep.
    return real.empty() ? real_path(folder) : real;
}

FileStatus status_of_stat(const struct stat& status);

FileStatus status(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return {.error = errno};
    return status_of_stat(status);
}

Moved read_some(int fd, std::uint8_t* bytes, std::size_t count) {
    return moved(::read(fd, bytes, count));
}

Moved write_some(int fd, const std::uint8_t* bytes, std::size_t count) {
    return moved(::write(fd, bytes, count));
}

Sought seek(int fd, std::int64_t offset, SeekFrom from) {
    // SEEK_DATA and SEEK_HOLE move the descriptor's offset too, so a copy must seek back to the
    // start of a stretch before reading it. Past the last data, SEEK_DATA fails with ENXIO.
    const int whence = from == SeekFrom::start       ? SEEK_SET
                       : from == SeekFrom::next_data ? SEEK_DATA
                                                     : SEEK_HOLE;
    const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence);
    if (at < 0) return {-1, errno};
    return {at, 0};
}

int sync_file(int fd) {
    // A full disk or quota may show only when the data is flushed, hence write_error here as well.
    return ::fsync(fd) != 0 ? write_error() : 0;
}

int close_file(int fd) {
    return result_of(::close(fd));
}

int resize(int fd, std::int64_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size)) != 0 ? write_error() : 0;
}

int make_folder(const std::string& path) {
    return result_of(::mkdir(path.c_str(), 0700));
}

constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

Opened open_folder(const std::string& path) {
    const int fd = ::open(path.c_str(), folder_flags);
    return fd < 0 ? Opened{-1, errno} : Opened{fd, 0};
}

Opened open_folder_at(int folder, const std::string& name, bool make) {
    if (make && ::mkdirat(folder, name.c_str(), 0700) != 0 && errno != EEXIST) {
        return {-1, write_error()};
    }
    const int fd = ::openat(folder, name.c_str(), folder_flags | O_NOFOLLOW);
    return fd < 0 ? Opened{-1, errno} : Opened{fd, 0};
}

FolderStatus folder_status(int folder) {
    struct stat status {};
    if (::fstat(folder, &status) != 0) return {.error = errno};
    return {0, S_ISDIR(status.st_mode), status.st_uid == ::geteuid(),
            (status.st_mode & (S_IRWXG | S_IRWXO)) == 0};
}

int make_private(int folder) {
    return result_of(::fchmod(folder, 0700));
}

Opened create_at(int folder, const std::string& name, const FileStatus* like) {
    const mode_t mode = like != nullptr ? static_cast<mode_t>(like->mode & 07777) : 0600;
    const int fd = ::openat(folder, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd < 0) return {-1, write_error()};
    if (like != nullptr) {
        // The owner is kept where the caller may set it (root restoring a user's file); anyone
        // else gets a file of their own, as a copy of theirs would be. The mode goes after the
        // owner, which may clear its set-ID bits.
        if (::fchown(fd, like->owner, like->group) != 0) errno = 0;
        if (::fchmod(fd, mode) != 0) {
            const int error = errno;
            ::close(fd);  // new and empty
            ::unlinkat(folder, name.c_str(), 0);
            return {-1, error};
        }
    }
    return {fd, 0};
}

Opened open_at(int folder, const std::string& name) {
    return opened_file(::openat(folder, name.c_str(), file_flags(false) | O_NOFOLLOW));
}

FileStatus status_of_stat(const struct stat& status) {
    return {0,
            S_ISREG(status.st_mode),
            status.st_size,
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
            {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
            static_cast<std::uint32_t>(status.st_mode),
            static_cast<std::uint32_t>(status.st_uid),
            static_cast<std::uint32_t>(status.st_gid),
            S_ISLNK(status.st_mode)};
}

FileStatus status_at(int folder, const std::string& name) {
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return {.error = errno};
    return status_of_stat(status);
}

int rename_at(int folder, const std::string& from, const std::string& to) {
    return result_of(::renameat(folder, from.c_str(), folder, to.c_str()));
}

int remove_at(int folder, const std::string& name) {
    return result_of(::unlinkat(folder, name.c_str(), 0));
}

int list_folder(int folder, std::vector<std::string>& names) {
    // The listing gets a descriptor of its own, which closedir closes.
    const int own = ::openat(folder, ".", folder_flags);
    if (own < 0) return errno;
    DIR* dir = ::fdopendir(own);
    if (dir == nullptr) {
        const int error = errno;
        ::close(own);  // a folder, only read
        return error;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    const int error = errno;
    ::closedir(dir);  // only read from: nothing to lose
    return error;
}

int sync_folder(int folder) {
    return sync_file(folder);
}

bool hold(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

Opened open_in_folder_stepwise(const std::string& path, bool update) {
    return open_folder_then(path, update, true);
}

const SaveFileCalls system_save_file_calls = {
    open_in_folder, status,         read_some,        write_some,   seek,
    sync_file,      close_file,     resize,           real_folder,  make_folder,
    open_folder,    open_folder_at, folder_status,    make_private, create_at,
    open_at,        status_at,      rename_at,        remove_at,    list_folder,
    sync_folder,    hold,           locate_in_folder,
};

// A copy, so swapping its entries leaves the system's table intact. It must stay below that table,
// as objects in one file are initialised in order.
SaveFileCalls save_file_calls = system_save_file_calls;

}  // namespace character
