// Puts new contents in place of a whole file at once: written to a temporary file in the same
// folder, synced, renamed over the file, the folder synced; the file's mode is kept.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace commands {

struct Replaced {
    int error = 0;         // of the step that failed, an errno value
    bool renamed = false;  // the new contents are in place, even if the folder's sync failed
};
Replaced replace_file(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace commands
