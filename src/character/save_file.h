// One opening of a save file for a forward pass: open as an existing file for reading and
// writing, skip, read and write bytes, close; every step's result is kept as the first failure.
// The system's own calls are behind save_file_system.h, so another system needs only those.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace character {

enum class SaveFailure {
    none,
    missing,
    not_permitted,  // read-only, or no right to write it
    not_regular,
    too_short,
    links_outside,  // a link to a file outside the folder it is listed in
    path_too_long,
    no_space,  // the disk is full, or the user's share of it
    read_failed,
    write_failed,
};

// What went wrong, in the user's words.
const char* describe(SaveFailure failure);

// Which file was opened, to tell it from one that has been put in its place since.
struct FileIdentity {
    std::uint64_t device = 0, file = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class SaveFile {
  public:
    // Opens `path` and checks that it is a regular file of at least `least_size` bytes, and
    // that a link there stays inside the path's folder.
    SaveFile(const std::string& path, long least_size);
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    void skip(long count);
    void read(std::span<std::uint8_t> bytes);
    // Writes `bytes` with one call where the last read began; how many went. The caller
    // mends a failure here, so it is not kept as the pass's failure.
    long overwrite(std::span<const std::uint8_t> bytes);
    // Reads the bytes where the last read began once more; whether all of them came.
    bool read_again(std::span<std::uint8_t> bytes);
    // Whether what was written has reached the disk.
    bool sync();
    // Flushes to disk what was written since the last sync, then closes; returns the first
    // failure.
    SaveFailure close();

    SaveFailure failure() const { return failure_; }
    // Why the last overwrite or sync failed: no_space, or write_failed for any other reason.
    SaveFailure write_failure() const;
    FileIdentity identity() const { return identity_; }

  private:
    int fd_ = -1;
    long position_ = 0;    // from the start of the file
    long read_start_ = 0;  // where the last read began
    bool written_ = false, unsynced_ = false;
    int write_error_ = 0;  // of the last overwrite or sync that failed
    FileIdentity identity_{};
    SaveFailure failure_ = SaveFailure::none;
};

// Test seam: the next `count` opens go through and every later one fails with `error`, as an
// open of a read-only file does for anyone but root. A negative count lifts the limit.
void limit_save_file_opens(int count, int error);

// Test seam for faults: the `nth` call (from 1) to open, read, write, sync or close after this
// one fails with `fault`; a short transfer moves half the bytes asked for (it leaves opens,
// syncs and closes alone). An `nth` of 0 injects nothing and only restarts the count.
enum class SaveFault { no_space, io_error, interrupted, short_transfer };
void inject_save_fault(int nth, SaveFault fault);
// Several calls, each with its own fault.
void inject_save_faults(std::vector<std::pair<int, SaveFault>> faults);
// How many of those calls were made since the faults were chosen, and how many faults struck.
int save_calls_made();
int save_faults_struck();

}  // namespace character
