// One opening of a save file for a forward pass: open as an existing file for reading and
// writing, skip, read and write bytes, close; every step's result is kept as the first failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace character {

enum class SaveFailure {
    none,
    missing,
    not_permitted,  // read-only, or no right to write it
    not_regular,
    too_short,
    read_failed,
    write_failed,
};

// What went wrong, in the user's words.
const char* describe(SaveFailure failure);

class SaveFile {
  public:
    // Opens `path` and checks that it is a regular file of at least `least_size` bytes.
    SaveFile(const std::string& path, long least_size);
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    void skip(long count);
    void read(std::span<std::uint8_t> bytes);
    void write(std::span<const std::uint8_t> bytes);
    // Flushes to disk when anything was written, then closes; returns the first failure.
    SaveFailure close();

    SaveFailure failure() const { return failure_; }

  private:
    int fd_ = -1;
    bool written_ = false;
    SaveFailure failure_ = SaveFailure::none;
};

// Test seam: the next `count` opens go through and every later one fails with `error`, as an
// open of a read-only file does for anyone but root. A negative count lifts the limit.
void limit_save_file_opens(int count, int error);

}  // namespace character
