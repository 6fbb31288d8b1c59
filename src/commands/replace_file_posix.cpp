// Replacing a file on POSIX: mkstemp beside it, fsync, rename, fsync of the folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "commands/replace_file.h"

namespace commands {
namespace {

int write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        if (put == 0) return EIO;
        bytes = bytes.subspan(static_cast<std::size_t>(put));
    }
    return 0;
}

}  // namespace

Replaced replace_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return {errno};
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary = folder + (slash == std::string::npos ? "/." : ".") + name + ".XXXXXX";
    std::vector<char> pattern(temporary.begin(), temporary.end());
    pattern.push_back('\0');
    if (const int error = replace_fault(ReplaceStep::create)) return {error};
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return {errno};
    temporary = pattern.data();
    int error = ::fchmod(fd, status.st_mode & 07777) != 0 ? errno : 0;
    // The owner is kept where the caller may set it (root restoring a user's file); anyone else
    // gets a file of their own, as a copy of theirs would be.
    if (::fchown(fd, status.st_uid, status.st_gid) != 0) errno = 0;
    if (error == 0) error = replace_fault(ReplaceStep::write);
    if (error == 0) error = write_all(fd, bytes);
    if (error == 0) error = replace_fault(ReplaceStep::sync);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) error = replace_fault(ReplaceStep::close);
    if (error == 0) error = replace_fault(ReplaceStep::rename);
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());  // the file itself is untouched
        return {error};
    }
    // The rename is on the disk once the folder is.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return {errno, true};
    error = replace_fault(ReplaceStep::sync_folder);
    if (error == 0 && ::fsync(dir) != 0) error = errno;
    ::close(dir);  // only synced
    return {error, true};
}

}  // namespace commands
