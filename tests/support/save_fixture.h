// Save files for tests: a temporary directory, files whose every byte is known, and the
// read-back that compares them whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/record_oracle.h"
#include "support/temp_directory.h"

namespace test {

using Bytes = std::vector<std::uint8_t>;

// A whole save file in which byte i is (i % 255) + 1: never NUL, and every neighbour differs.
Bytes patterned_save(std::size_t size = record::least_size);

// Puts `text`'s bytes at `offset`, then NULs up to `width` bytes.
void put_field(Bytes& bytes, std::size_t offset, std::string_view text, std::size_t width);

void write_file(const std::filesystem::path& path, const Bytes& bytes);
Bytes read_file(const std::filesystem::path& path);

// The kinds of file that cannot be edited, as a test makes them.
enum class Unusable { missing, directory, fifo, device, too_short, read_only };

// Makes a file of that kind named GONE.SAV, DIR.SAV ... in `dir` (the device is /dev/null)
// and returns its path. For read_only, running as root, where mode bits do not stop writes,
// the opens are refused through the save file's seam; lift_seams() undoes that.
std::filesystem::path make_unusable(Unusable kind, const TempDir& dir);
void lift_seams();

// What a path is, to show that a failed pass left it alone.
struct PathState {
    std::filesystem::file_type type;
    Bytes bytes;  // a regular file's contents
    friend bool operator==(const PathState&, const PathState&) = default;
};
PathState state_of(const std::filesystem::path& path);

// How many descriptors this process holds open on `path`; on Windows 1 for any open handle.
int descriptors_on(const std::filesystem::path& path);

}  // namespace test
