// The save file on every system: the pass's bookkeeping, what each failure means, and the test
// seams. The system's own calls are in save_file_system.h.
#include "character/save_file.h"

#include <cerrno>
#include <utility>
#include <vector>

#include "character/save_file_system.h"

namespace character {
namespace {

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
        case EISDIR:
        case ENXIO:
        case ENODEV:
        case ELOOP:  // a link put there after the path was resolved
            return SaveFailure::not_regular;
        case ENAMETOOLONG:
            return SaveFailure::path_too_long;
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

// The error a fault makes a call fail with; 0 for a short transfer, which does not fail.
int error_of(SaveFault fault) {
    switch (fault) {
        case SaveFault::no_space:
            return ENOSPC;
        case SaveFault::io_error:
            return EIO;
        case SaveFault::interrupted:
            return EINTR;
        case SaveFault::short_transfer:
            break;
    }
    return 0;
}

// The error a counted call that is no transfer is to fail with, if any.
int injected_error() {
    SaveFault fault{};
    if (!faulted_call(fault)) return 0;
    const int error = error_of(fault);
    if (error != 0) ++faults_struck;
    return error;
}

// A faulted read or write either fails (its error) or moves only half of what it was asked.
int fail_transfer(std::size_t& count) {
    SaveFault fault{};
    if (!faulted_call(fault)) return 0;
    const int error = error_of(fault);
    if (error != 0) {
        ++faults_struck;
    } else if (count > 1) {
        ++faults_struck;
        count /= 2;
    }
    return error;
}

save_system::Moved read_call(int fd, std::uint8_t* bytes, std::size_t count) {
    if (const int error = fail_transfer(count)) return {0, error};
    return save_system::read_some(fd, bytes, count);
}

save_system::Moved write_call(int fd, const std::uint8_t* bytes, std::size_t count) {
    if (const int error = fail_transfer(count)) return {0, error};
    return save_system::write_some(fd, bytes, count);
}

int sync_call(int fd) {
    if (const int error = injected_error()) return error;
    return save_system::sync_file(fd);
}

// The descriptor is gone even when closing fails.
int close_call(int fd) {
    if (const int error = injected_error()) {
        save_system::close_file(fd);  // the injected failure is the one to report
        return error;
    }
    return save_system::close_file(fd);
}

// Opens for update; honours the seams.
save_system::Opened open_call(const std::string& file) {
    if (opens_allowed == 0) return {.error = refused_error};
    if (opens_allowed > 0) --opens_allowed;
    for (;;) {
        save_system::Opened opened;
        opened.error = injected_error();
        if (opened.error == 0) opened = save_system::open_for_update(file);
        if (opened.fd >= 0 || opened.error != EINTR) return opened;
    }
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
    const save_system::Named named = save_system::name_to_open(path);
    if (named.outside) {
        failure_ = SaveFailure::links_outside;
        return;
    }
    if (named.error != 0) {
        failure_ = failure_of_error(named.error);
        return;
    }
    const save_system::Opened opened = open_call(named.file);
    fd_ = opened.fd;
    if (fd_ < 0) {
        failure_ = failure_of_error(opened.error);
    } else if (!opened.known) {
        failure_ = SaveFailure::read_failed;
    } else if (!opened.regular) {
        failure_ = SaveFailure::not_regular;
    } else if (opened.size < least_size) {
        failure_ = SaveFailure::too_short;
    } else {
        identity_ = opened.identity;
    }
}

SaveFile::~SaveFile() {
    // Only a pass that failed before close() gets here with the file open; its failure has
    // been kept, and nothing it could still report would change what the user is told.
    if (fd_ >= 0) close_call(fd_);
}

void SaveFile::skip(long count) {
    if (failure_ != SaveFailure::none) return;
    if (save_system::seek_to(fd_, position_ + count) != 0) {
        failure_ = SaveFailure::read_failed;
    } else {
        position_ += count;
    }
}

void SaveFile::read(std::span<std::uint8_t> bytes) {
    read_start_ = position_;
    std::size_t done = 0;
    while (failure_ == SaveFailure::none && done < bytes.size()) {
        const save_system::Moved got = read_call(fd_, bytes.data() + done, bytes.size() - done);
        if (got.error == EINTR) continue;
        // End of file inside the pass: the file has shrunk since it was checked.
        if (got.error != 0) {
            failure_ = SaveFailure::read_failed;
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
    if (save_system::seek_to(fd_, read_start_) != 0) return 0;
    position_ = read_start_;
    for (;;) {
        const save_system::Moved put = write_call(fd_, bytes.data(), bytes.size());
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
    if (fd_ < 0 || save_system::seek_to(fd_, read_start_) != 0) return false;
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
        const int error = sync_call(fd_);
        if (error == EINTR) continue;
        if (error == 0) unsynced_ = false;
        if (error != 0) write_error_ = error;
        return error == 0;
    }
}

SaveFailure SaveFile::write_failure() const {
    return write_error_ == ENOSPC ? SaveFailure::no_space : SaveFailure::write_failed;
}

SaveFailure SaveFile::close() {
    if (fd_ < 0) return failure_;
    if (unsynced_ && !sync() && failure_ == SaveFailure::none) {
        failure_ = SaveFailure::write_failed;
    }
    const int error = close_call(fd_);
    fd_ = -1;
    if (error != 0 && failure_ == SaveFailure::none) {
        failure_ = written_ ? SaveFailure::write_failed : SaveFailure::read_failed;
    }
    return failure_;
}

}  // namespace character
