#include "character/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace character {
namespace {

SaveFailure failure_of_open(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return SaveFailure::missing;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return SaveFailure::not_permitted;
        case EISDIR:
        case ENXIO:
        case ENODEV:
            return SaveFailure::not_regular;
        default:
            return SaveFailure::read_failed;
    }
}

int opens_allowed = -1;
int refused_error = 0;

// Opens for update, never creating or truncating; honours the test seam.
int open_for_update(const std::string& path) {
    if (opens_allowed == 0) {
        errno = refused_error;
        return -1;
    }
    if (opens_allowed > 0) --opens_allowed;
    // O_NONBLOCK: a FIFO or device swapped in after the stat below must not hang us.
    return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
}

}  // namespace

void limit_save_file_opens(int count, int error) {
    opens_allowed = count;
    refused_error = error;
}

SaveFile::SaveFile(const std::string& path, long least_size) {
    // Opening a device or a FIFO can have effects of its own, so anything else is refused
    // before it is opened; fstat below settles it for what was actually opened.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
        failure_ = SaveFailure::not_regular;
        return;
    }
    fd_ = open_for_update(path);
    if (fd_ < 0) {
        failure_ = failure_of_open(errno);
        return;
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        failure_ = SaveFailure::read_failed;
    } else if (!S_ISREG(status.st_mode)) {
        failure_ = SaveFailure::not_regular;
    } else if (status.st_size < least_size) {
        failure_ = SaveFailure::too_short;
    } else {
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    }
}

SaveFile::~SaveFile() {
    if (fd_ >= 0) ::close(fd_);
}

void SaveFile::skip(long count) {
    if (failure_ != SaveFailure::none) return;
    if (::lseek(fd_, count, SEEK_CUR) < 0) failure_ = SaveFailure::read_failed;
}

void SaveFile::read(std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (failure_ == SaveFailure::none && done < bytes.size()) {
        const ssize_t got = ::read(fd_, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        // End of file inside the pass: the file has shrunk since it was checked.
        if (got <= 0) failure_ = got == 0 ? SaveFailure::too_short : SaveFailure::read_failed;
        if (got > 0) done += static_cast<std::size_t>(got);
    }
}

void SaveFile::write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (failure_ == SaveFailure::none && done < bytes.size()) {
        const ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) failure_ = SaveFailure::write_failed;
        if (put > 0) done += static_cast<std::size_t>(put);
        written_ = true;
    }
}

SaveFailure SaveFile::close() {
    if (fd_ < 0) return failure_;
    if (written_ && ::fsync(fd_) != 0 && failure_ == SaveFailure::none) {
        failure_ = SaveFailure::write_failed;
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 && failure_ == SaveFailure::none) {
        failure_ = written_ ? SaveFailure::write_failed : SaveFailure::read_failed;
    }
    return failure_;
}

}  // namespace character
