// The one place where a command writes a save file's members: the whole party's bytes in one
// write, with the checks of a sheet save.
#pragma once

#include <string>

#include "character/party.h"
#include "character/store_outcome.h"

namespace commands {

// Writes `wanted` over the party's bytes of `path`, if the file is still the one, with the
// bytes, that `as_read` found; a backup first, the old bytes put back on any failure.
character::StoreOutcome write_party(const std::string& path, const character::PartyRead& as_read,
                                    const character::PartySpan& wanted);

}  // namespace commands
