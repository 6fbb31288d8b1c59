// The save file on every system: the pass's bookkeeping and what each failure means. The
// system's own calls are in the table of save_file_calls.h.
#include "character/save_file.h"

#include <cerrno>
#include <vector>

#include "character/fnv1a.h"
#include "character/save_file_calls.h"

namespace character {

SaveFailure failure_of_error(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return SaveFailure::missing;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return SaveFailure::not_permitted;
        case EBUSY:
            return SaveFailure::in_use;
        case EISDIR:
        case ENXIO:
        case ENODEV:
        case ELOOP:  // too many links, or a link put there after the path was resolved
            return SaveFailure::not_regular;
        case EXDEV:
            return SaveFailure::links_outside;
        case ENAMETOOLONG:
            return SaveFailure::path_too_long;
        default:
            return SaveFailure::read_failed;
    }
}

namespace {

// Opens beneath the folder, once more when a signal interrupted the open.
Opened open_again_if_interrupted(const std::string& path, bool update) {
    for (;;) {
        const Opened opened = save_file_calls.open_in_folder(path, update);
        if (opened.fd >= 0 || opened.error != EINTR) return opened;
    }
}

FileStatus status_of(int fd) {
    for (;;) {
        const FileStatus status = save_file_calls.status(fd);
        if (status.error != EINTR) return status;
    }
}

}  // namespace

SaveFile::SaveFile(const std::string& path, long least_size, bool update) {
    const Opened opened = open_again_if_interrupted(path, update);
    fd_ = opened.fd;
    if (fd_ < 0) {
        failure_ = failure_of_error(opened.error);
        return;
    }
    const FileStatus status = status_of(fd_);
    if (status.error != 0) {
        failure_ = SaveFailure::read_failed;
    } else if (!status.regular) {
        failure_ = SaveFailure::not_regular;
    } else if (status.size < least_size) {
        failure_ = SaveFailure::too_short;
    } else {
        identity_ = status.identity;
    }
}

SaveFile::~SaveFile() {
    // Only a pass that failed before close() gets here with the file open; its failure has
    // been kept, and nothing it could still report would change what the user is told.
    if (fd_ >= 0) save_file_calls.close(fd_);
}

bool SaveFile::find_place(long at) {
    for (;;) {
        const Sought sought = save_file_calls.seek(fd_, at, SeekFrom::start);
        if (sought.error == EINTR) continue;
        if (sought.error != 0) return false;
        position_ = at;
        lost_place_ = false;
        return true;
    }
}

void SaveFile::skip(long count) {
    if (failure_ != SaveFailure::none) return;
    if (!find_place(position_ + count)) failure_ = SaveFailure::read_failed;
}

void SaveFile::read(std::span<std::uint8_t> bytes) {
    if (failure_ == SaveFailure::none && lost_place_ && !find_place(position_)) {
        failure_ = SaveFailure::read_failed;
    }
    read_start_ = position_;
    std::size_t done = 0;
    while (failure_ == SaveFailure::none && done < bytes.size()) {
        const Moved got = save_file_calls.read(fd_, bytes.data() + done, bytes.size() - done);
        if (got.error == EINTR) continue;
        // End of file inside the pass: the file has shrunk since it was checked.
        if (got.error != 0) {
            failure_ = got.error == EBUSY ? SaveFailure::in_use : SaveFailure::read_failed;
        } else if (got.count == 0) {
            failure_ = SaveFailure::too_short;
        } else {
            done += static_cast<std::size_t>(got.count);
            position_ += got.count;
        }
    }
}

long SaveFile::overwrite(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0 || failure_ != SaveFailure::none) return 0;
    if (!find_place(read_start_)) return 0;
    for (;;) {
        const Moved put = save_file_calls.write(fd_, bytes.data(), bytes.size());
        // Interrupted before a byte went: the call is made again, still one whole write.
        if (put.error == EINTR) continue;
        if (put.error != 0) {
            write_error_ = put.error;
            return 0;
        }
        if (put.count > 0) {
            unsynced_ = written_ = true;
            position_ += put.count;
        }
        return put.count;
    }
}

bool SaveFile::read_again(std::span<std::uint8_t> bytes) {
    if (fd_ < 0 || !find_place(read_start_)) return false;
    const SaveFailure kept = failure_;
    failure_ = SaveFailure::none;
    read(bytes);
    const bool whole = failure_ == SaveFailure::none;
    failure_ = kept;
    return whole;
}

bool SaveFile::state(FileState& state) {
    if (failure_ != SaveFailure::none) return false;
    const FileStatus status = status_of(fd_);
    const long kept = position_;
    if (status.error != 0 || !find_place(0)) {
        failure_ = SaveFailure::read_failed;
        return false;
    }
    FileState now{status.identity, status.size, status.modified, fnv1a_start};
    // On the heap: the sanitizer's stack is small.
    std::vector<std::uint8_t> buffer(1 << 16);
    // No save is this large; its size and time still guard it, and reading it would take long.
    while (status.size <= whole_file_limit) {
        const Moved got = save_file_calls.read(fd_, buffer.data(), buffer.size());
        if (got.error == EINTR) continue;
        if (got.error != 0) {
            failure_ = SaveFailure::read_failed;
            return false;
        }
        if (got.count == 0) break;
        hash_into(now.hash, buffer.data(), static_cast<std::size_t>(got.count));
    }
    position_ = kept;
    lost_place_ = true;
    state = now;
    return true;
}

bool SaveFile::unchanged_at(const std::string& path, const FileState& loaded) {
    const Opened named = open_again_if_interrupted(path, false);
    if (named.fd < 0) return false;
    const FileStatus status = status_of(named.fd);
    save_file_calls.close(named.fd);  // only looked at
    FileState now;
    return status.error == 0 && status.identity == identity_ && state(now) && now == loaded;
}

int SaveFile::borrow_descriptor() {
    lost_place_ = true;
    return fd_;
}

bool SaveFile::sync() {
    if (fd_ < 0) return false;
    for (;;) {
        const int error = save_file_calls.sync(fd_);
        if (error == EINTR) continue;
        if (error == 0) unsynced_ = false;
        if (error != 0) write_error_ = error;
        return error == 0;
    }
}

SaveFailure SaveFile::write_failure() const {
    return write_error_ == ENOSPC  ? SaveFailure::no_space
           : write_error_ == EBUSY ? SaveFailure::in_use
                                   : SaveFailure::write_failed;
}

SaveFailure SaveFile::close() {
    if (fd_ < 0) return failure_;
    if (unsynced_ && !sync() && failure_ == SaveFailure::none) {
        failure_ = SaveFailure::write_failed;
    }
    const int error = save_file_calls.close(fd_);
    fd_ = -1;
    if (error != 0 && failure_ == SaveFailure::none) {
        failure_ = written_ ? SaveFailure::write_failed : SaveFailure::read_failed;
    }
    return failure_;
}

}  // namespace character
