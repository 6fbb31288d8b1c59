// One opening of a save file for a forward pass: open as an existing file for reading and
// writing, skip, read and write bytes, close; every step's result is kept as the first failure.
// The one descriptor is also what is checked against the file as loaded, and what the backup
// copies. The system's own calls are in the table of save_file_calls.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "character/save_failure.h"

namespace character {

// What an errno value of an open means for a save file.
SaveFailure failure_of_error(int error);

// Which file was opened, to tell it from one that has been put in its place since.
struct FileIdentity {
    std::uint64_t device = 0, file = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Far above any save: a larger file is neither hashed nor copied into a backup.
constexpr std::int64_t whole_file_limit = 64 << 20;

// The whole file as it was read: which file, its size, when it was last written, and a hash of
// every byte (of a file up to whole_file_limit). Another program's change to any of them shows.
struct FileState {
    FileIdentity identity{};
    std::int64_t size = 0, modified = 0;
    std::uint64_t hash = 0;
    friend bool operator==(const FileState&, const FileState&) = default;
};

class SaveFile {
  public:
    // Opens `path` and checks that it is a regular file of at least `least_size` bytes, and
    // that a link there stays inside the path's folder. Without `update` it is only read, so a
    // file that may not be written can still be.
    SaveFile(const std::string& path, long least_size, bool update = true);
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

    // The whole file as it is now; false (and the pass failed) when it cannot be read.
    bool state(FileState& state);
    // Whether `path` still names this file and it is as `loaded`; false when it cannot be told.
    bool unchanged_at(const std::string& path, const FileState& loaded);

    // The descriptor, for a copy made from the very file checked; its offset is then unknown,
    // and the next read or write finds its place again.
    int borrow_descriptor();

    SaveFailure failure() const { return failure_; }
    // Why the last overwrite or sync failed: no_space, or write_failed for any other reason.
    SaveFailure write_failure() const;
    FileIdentity identity() const { return identity_; }

  private:
    bool find_place(long at);
    int fd_ = -1;
    long position_ = 0;        // from the start of the file
    bool lost_place_ = false;  // the descriptor's offset was moved by someone else
    long read_start_ = 0;      // where the last read began
    bool written_ = false, unsynced_ = false;
    int write_error_ = 0;  // of the last overwrite or sync that failed
    FileIdentity identity_{};
    SaveFailure failure_ = SaveFailure::none;
};

}  // namespace character
