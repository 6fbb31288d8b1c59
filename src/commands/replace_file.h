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

// Test seam: the step fails with the errno value `error`; 0 lets every step go through.
enum class ReplaceStep { create, write, sync, close, rename, sync_folder };
void fail_replace_step(ReplaceStep step, int error);
// The error a step is to fail with, or 0; for each system's replace_file.
int replace_fault(ReplaceStep step);

}  // namespace commands
