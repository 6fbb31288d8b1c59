// The one place where a command writes a save file's members: the whole party's bytes in one
// write, with the checks of a sheet save.
#pragma once

#include <string>

#include "character/party.h"

namespace commands {

enum class Written {
    done,
    changed,    // the file is not as it was read: nothing written
    no_backup,  // no backup could be made: nothing written
    failed,     // not written; the members are as before
    damaged,    // not written, and the old bytes could not be put back
};

struct WriteResult {
    Written outcome;
    std::string reason = {};  // why, in the user's words
};

// Writes `wanted` over the party's bytes of `path`, if the file is still the one, with the
// bytes, that `as_read` found; a backup first, the old bytes put back on any failure.
WriteResult write_party(const std::string& path, const character::PartyRead& as_read,
                        const character::PartySpan& wanted);

}  // namespace commands
