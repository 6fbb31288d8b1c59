#include "character/save_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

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
        case ELOOP:  // a link put there after the path was resolved
            return SaveFailure::not_regular;
        default:
            return SaveFailure::read_failed;
    }
}

int opens_allowed = -1;
int refused_error = 0;

int calls_made = 0;
std::vector<std::pair<int, SaveFault>> faults;
int faults_struck = 0;

// Counts a call; the fault it is to suffer, if it is one of those chosen.
bool faulted_call(SaveFault& fault) {
    ++calls_made;
    for (const auto& [nth, kind] : faults) {
        if (nth != calls_made) continue;
        fault = kind;
        return true;
    }
    return false;
}

bool fail_with(SaveFault fault) {
    switch (fault) {
        case SaveFault::no_space:
            errno = ENOSPC;
            break;
        case SaveFault::io_error:
            errno = EIO;
            break;
        case SaveFault::interrupted:
            errno = EINTR;
            break;
        case SaveFault::short_transfer:
            return false;
    }
    ++faults_struck;
    return true;
}

int open_call(const char* path, int flags) {
    SaveFault fault{};
    if (faulted_call(fault) && fail_with(fault)) return -1;
    return ::open(path, flags);
}

// A faulted read or write either fails (true) or moves only half of what it was asked.
bool fail_transfer(std::size_t& count) {
    SaveFault fault{};
    if (!faulted_call(fault)) return false;
    if (fail_with(fault)) return true;
    if (count > 1) {
        ++faults_struck;
        count /= 2;
    }
    return false;
}

ssize_t read_call(int fd, std::uint8_t* bytes, std::size_t count) {
    if (fail_transfer(count)) return -1;
    return ::read(fd, bytes, count);
}

ssize_t write_call(int fd, const std::uint8_t* bytes, std::size_t count) {
    if (fail_transfer(count)) return -1;
    return ::write(fd, bytes, count);
}

int sync_call(int fd) {
    SaveFault fault{};
    if (faulted_call(fault) && fail_with(fault)) return -1;
    return ::fsync(fd);
}

// As on Linux, the descriptor is gone even when closing fails.
int close_call(int fd) {
    SaveFault fault{};
    if (faulted_call(fault) && fail_with(fault)) {
        const int error = errno;
        ::close(fd);  // the injected failure is the one to report
        errno = error;
        return -1;
    }
    return ::close(fd);
}

// Opens for update, never creating or truncating, never through a link; honours the seams.
int open_for_update(const std::string& path) {
    if (opens_allowed == 0) {
        errno = refused_error;
        return -1;
    }
    if (opens_allowed > 0) --opens_allowed;
    // O_NONBLOCK: a FIFO or device swapped in after the stat below must not hang us.
    for (;;) {
        const int fd =
            open_call(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

std::string resolved(const std::string& path) {
    const std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
    return real ? std::string(real.get()) : std::string();
}

// The file a path names: itself when it is no link, else the link's final target, which must
// lie inside the folder the path is listed in. Empty with `failure` set when it does not.
std::string file_to_open(const std::string& path, SaveFailure& failure) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !S_ISLNK(named.st_mode)) return path;
    const std::string target = resolved(path);
    if (target.empty()) {
        failure = failure_of_open(errno);
        return {};
    }
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = resolved(slash == std::string::npos ? "."
                                        : slash == 0               ? "/"
                                                                   : path.substr(0, slash));
    const std::string inside = folder == "/" ? folder : folder + "/";
    if (folder.empty() || target.compare(0, inside.size(), inside) != 0) {
        failure = SaveFailure::links_outside;
        return {};
    }
    return target;
}

}  // namespace

void limit_save_file_opens(int count, int error) {
    opens_allowed = count;
    refused_error = error;
}

void inject_save_faults(std::vector<std::pair<int, SaveFault>> chosen) {
    calls_made = 0;
    faults = std::move(chosen);
    faults_struck = 0;
}

void inject_save_fault(int nth, SaveFault fault) {
    inject_save_faults({{nth, fault}});
}

int save_calls_made() {
    return calls_made;
}

int save_faults_struck() {
    return faults_struck;
}

SaveFile::SaveFile(const std::string& path, long least_size) {
    const std::string file = file_to_open(path, failure_);
    if (failure_ != SaveFailure::none) return;
    // Opening a device or a FIFO can have effects of its own, so anything else is refused
    // before it is opened; fstat below settles it for what was actually opened.
    struct stat named {};
    if (::stat(file.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
        failure_ = SaveFailure::not_regular;
        return;
    }
    fd_ = open_for_update(file);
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
        identity_ = {static_cast<std::uint64_t>(status.st_dev),
                     static_cast<std::uint64_t>(status.st_ino)};
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    }
}

SaveFile::~SaveFile() {
    // Only a pass that failed before close() gets here with the file open; its failure has
    // been kept, and nothing it could still report would change what the user is told.
    if (fd_ >= 0) close_call(fd_);
}

void SaveFile::skip(long count) {
    if (failure_ != SaveFailure::none) return;
    if (::lseek(fd_, count, SEEK_CUR) < 0) {
        failure_ = SaveFailure::read_failed;
    } else {
        position_ += count;
    }
}

void SaveFile::read(std::span<std::uint8_t> bytes) {
    read_start_ = position_;
    std::size_t done = 0;
    while (failure_ == SaveFailure::none && done < bytes.size()) {
        const ssize_t got = read_call(fd_, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        // End of file inside the pass: the file has shrunk since it was checked.
        if (got <= 0) failure_ = got == 0 ? SaveFailure::too_short : SaveFailure::read_failed;
        if (got > 0) {
            done += static_cast<std::size_t>(got);
            position_ += got;
        }
    }
}

long SaveFile::overwrite(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0 || failure_ != SaveFailure::none) return 0;
    if (::lseek(fd_, read_start_, SEEK_SET) < 0) return 0;
    position_ = read_start_;
    for (;;) {
        const ssize_t put = write_call(fd_, bytes.data(), bytes.size());
        // Interrupted before a byte went: the call is made again, still one whole write.
        if (put < 0 && errno == EINTR) continue;
        if (put > 0) {
            unsynced_ = written_ = true;
            position_ += put;
        }
        return put < 0 ? 0 : put;
    }
}

bool SaveFile::read_again(std::span<std::uint8_t> bytes) {
    if (fd_ < 0 || ::lseek(fd_, read_start_, SEEK_SET) < 0) return false;
    position_ = read_start_;
    const SaveFailure kept = failure_;
    failure_ = SaveFailure::none;
    read(bytes);
    const bool whole = failure_ == SaveFailure::none;
    failure_ = kept;
    return whole;
}

bool SaveFile::sync() {
    if (fd_ < 0) return false;
    for (;;) {
        const int synced = sync_call(fd_);
        if (synced != 0 && errno == EINTR) continue;
        if (synced == 0) unsynced_ = false;
        return synced == 0;
    }
}

SaveFailure SaveFile::close() {
    if (fd_ < 0) return failure_;
    if (unsynced_ && !sync() && failure_ == SaveFailure::none) {
        failure_ = SaveFailure::write_failed;
    }
    const int closed = close_call(fd_);
    fd_ = -1;
    if (closed != 0 && failure_ == SaveFailure::none) {
        failure_ = written_ ? SaveFailure::write_failed : SaveFailure::read_failed;
    }
    return failure_;
}

}  // namespace character
