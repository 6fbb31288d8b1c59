// One write of a span of a save file with every safety a save has: the file opened once
// beneath its folder, checked against the file as it was read, backed up from that opening,
// looked at once more, written with one call, and put back as it was when the write fails.
// The sheet's F10 and the commands for scripts both write through it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "character/save_file.h"
#include "character/store_outcome.h"

namespace character {

// How a span write went; when saved, with the file and the span as written.
struct SpanWriteOutcome : StoreOutcome {
    FileState state = {};                  // the file as written, when saved
    std::vector<std::uint8_t> bytes = {};  // the span as written, when saved
};

// What a write expects to find: the whole file as it was read and the span's bytes then. An
// empty `bytes` takes the span as it is.
struct ExpectedFile {
    FileState state;
    std::vector<std::uint8_t> bytes;
};

// Reads `size` bytes at `offset` of the file `path` needs to hold at least `least_size` bytes,
// with the whole file's state, through one opening (for update, or only to read); the failure,
// or none.
SaveFailure read_span(const std::string& path, long least_size, long offset,
                      std::span<std::uint8_t> bytes, FileState& state, bool update = true);

// Writes the span of `size` bytes at `offset`, changed by `edit` from what the file holds, as
// one write. With `expected`, the file must still be that file with those bytes, else nothing
// is written (changed). Before the write the file is copied once in the run when backups are
// on.
SpanWriteOutcome write_span(const std::string& path, long least_size, long offset, long size,
                            const ExpectedFile* expected,
                            const std::function<void(std::span<std::uint8_t>)>& edit);

}  // namespace character
