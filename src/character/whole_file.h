// A whole save file put in place at once, as a restore does: a new file made beside it through
// the folder's descriptor, synced, then renamed over it within that folder, so that no link
// swapped in meanwhile can lead the write elsewhere.
#pragma once

#include <cstdint>
#include <string>

#include "character/save_file.h"

namespace character {

enum class Replaced {
    done,
    changed,   // the name no longer leads to the file checked: nothing replaced
    failed,    // nothing replaced
    unsynced,  // replaced, but the folder's sync failed: it may not survive a crash
};
struct Replacing {
    Replaced outcome;
    int error = 0;            // of the step that failed
    std::string reason = {};  // why, in the user's words, when the copy of the bytes failed
};

// Puts the `size` bytes of `from` in place of the file that `path` names, which must still be
// the file `checked` (else changed); the new file keeps its mode and, where it may, its owner.
// A temporary file that a run killed meanwhile left beside it goes first. It counts as a save in
// progress, which a run asked to end waits for.
Replacing replace_whole_file(const std::string& path, const FileIdentity& checked, int from,
                             std::int64_t size);

}  // namespace character
