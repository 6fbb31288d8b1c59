// The save file's and the backups' system calls on POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <memory>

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

Opened stepwise(int base, const std::string& folder, const std::string& name, bool update) {
    FolderChain chain;
    // The chain closes all it holds, while the caller closes `base` itself, so it gets a
    // duplicate.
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
            // ".." is answered from the chain and not by the system, so a folder moved elsewhere
            // meanwhile cannot lead out. With only the base left, going up would leave the folder.
            if (chain.fds.size() == 1) return {-1, EXDEV};
            ::close(chain.fds.back());
            chain.fds.pop_back();
            continue;
        }
        const bool last = parts.empty();
        // O_NOFOLLOW makes a link fail to open here, at the last part as at the folders before it,
        // so that its target is walked part by part below.
        const int flags = last ? file_flags(update) | O_NOFOLLOW
                               : O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        const int fd = ::openat(chain.fds.back(), part.c_str(), flags);
        if (fd >= 0) {
            if (last) return opened_file(fd);
            chain.fds.push_back(fd);
            continue;
        }
        // Kept because readlinkat sets errno anew. When the part is no link, this is the error to
        // report: a file we may not open gives EACCES, not readlinkat's EINVAL.
        const int error = errno;
        char target[PATH_MAX];
        const ssize_t length = ::readlinkat(chain.fds.back(), part.c_str(), target, sizeof target);
        // A target that fills the whole buffer may have been cut short, so it is not followed.
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) return {-1, error};
        // Links that lead to each other would go round forever; the 41st link ends the walk.
        if (++links > 40) return {-1, ELOOP};
        std::string link(target, static_cast<std::size_t>(length));
        if (link.starts_with('/')) {
            // An absolute link may still lead into the folder.
            const std::string real = real_path(folder);
            // The closing slash keeps "/saves2/a.sav" from passing as inside "/saves"; the root
            // already ends in one.
            const std::string inside = real == "/" ? real : real + "/";
            if (real.empty() || !link.starts_with(inside)) return {-1, EXDEV};
            // With the folder "/home/u/saves", a link to "/home/u/saves/old/a.sav" becomes
            // "old/a.sav". That is relative to the base, so the walk must go back there first; a
            // relative link goes on from the folder that holds it.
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

FileStatus status(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return {.error = errno};
    return {0,
            S_ISREG(status.st_mode),
            status.st_size,
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
            {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)}};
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

FolderStatus folder_status(const std::string& path) {
    struct stat status {};
    // stat follows a link, so the answer describes the folder it leads to.
    if (::stat(path.c_str(), &status) != 0) return {.error = errno};
    return {0, S_ISDIR(status.st_mode), status.st_uid == ::geteuid(),
            (status.st_mode & (S_IRWXG | S_IRWXO)) == 0};
}

int make_private(const std::string& path) {
    return result_of(::chmod(path.c_str(), 0700));
}

Opened create(const std::string& path) {
    // O_EXCL makes an existing name, even a dangling link, fail with EEXIST, so no older file is
    // overwritten.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    return fd < 0 ? Opened{-1, write_error()} : Opened{fd, 0};
}

int rename_file(const std::string& from, const std::string& to) {
    return result_of(::rename(from.c_str(), to.c_str()));
}

int remove_file(const std::string& path) {
    return result_of(::unlink(path.c_str()));
}

// A new or renamed entry is sure to survive a crash only once its folder is synced, not just the
// file.
int sync_folder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = sync_file(fd);
    ::close(fd);  // a folder, only read
    return error;
}

// Names are added to what `names` already holds, in no set order, with "." and ".." among them.
int list_folder(const std::string& path, std::vector<std::string>& names) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return errno;
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);  // only read from: nothing to lose
    return 0;
}

}  // namespace

Opened open_in_folder_stepwise(const std::string& path, bool update) {
    return open_folder_then(path, update, true);
}

// The entries are matched by position, so they must keep the order of SaveFileCalls. Neighbours of
// the same type, such as sync_file and close_file, would swap without a compile error.
const SaveFileCalls system_save_file_calls = {
    open_in_folder, status,      read_some,   write_some,    seek,         sync_file,
    close_file,     resize,      make_folder, folder_status, make_private, create,
    rename_file,    remove_file, sync_folder, list_folder,
};

// A copy, so swapping its entries leaves the system's table intact. It must stay below that table,
// as objects in one file are initialised in order.
SaveFileCalls save_file_calls = system_save_file_calls;

}  // namespace character
