// The save file's system calls on POSIX.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "character/save_file_system.h"

namespace character::save_system {
namespace {

std::string resolved(const std::string& path) {
    const std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
    return real ? std::string(real.get()) : std::string();
}

// A user's share of the disk used up is, to the user, a full disk.
int write_error() {
    return errno == EDQUOT ? ENOSPC : errno;
}

Moved moved(ssize_t count) {
    if (count < 0) return {0, write_error()};
    return {static_cast<long>(count), 0};
}

}  // namespace

Named name_to_open(const std::string& path) {
    Named named{path};
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        const std::string target = resolved(path);
        if (target.empty()) return {{}, false, errno};
        const std::size_t slash = path.find_last_of('/');
        const std::string folder = resolved(slash == std::string::npos ? "."
                                            : slash == 0               ? "/"
                                                                       : path.substr(0, slash));
        const std::string inside = folder == "/" ? folder : folder + "/";
        if (folder.empty() || target.compare(0, inside.size(), inside) != 0) return {{}, true, 0};
        named.file = target;
    }
    // fstat after opening settles it for what was actually opened.
    if (::stat(named.file.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) named.error = ENODEV;
    return named;
}

Opened open_for_update(const std::string& file) {
    Opened opened;
    // O_NONBLOCK: a FIFO or device swapped in after the check must not hang us.
    opened.fd = ::open(file.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (opened.fd < 0) {
        opened.error = errno;
        return opened;
    }
    struct stat status {};
    opened.known = ::fstat(opened.fd, &status) == 0;
    if (!opened.known || !S_ISREG(status.st_mode)) return opened;
    opened.regular = true;
    opened.size = status.st_size;
    opened.identity = {static_cast<std::uint64_t>(status.st_dev),
                       static_cast<std::uint64_t>(status.st_ino)};
    ::fcntl(opened.fd, F_SETFL, ::fcntl(opened.fd, F_GETFL) & ~O_NONBLOCK);
    return opened;
}

Moved read_some(int fd, std::uint8_t* bytes, std::size_t count) {
    return moved(::read(fd, bytes, count));
}

Moved write_some(int fd, const std::uint8_t* bytes, std::size_t count) {
    return moved(::write(fd, bytes, count));
}

int seek_to(int fd, long offset) {
    return ::lseek(fd, offset, SEEK_SET) < 0 ? errno : 0;
}

int sync_file(int fd) {
    return ::fsync(fd) != 0 ? write_error() : 0;
}

int close_file(int fd) {
    return ::close(fd) != 0 ? errno : 0;
}

}  // namespace character::save_system
