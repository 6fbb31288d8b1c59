// What differs between two parties, field by field: as lines for people and as the merge patch
// that turns the one into the other.
#pragma once

#include <string>
#include <vector>

#include "commands/party_json.h"

namespace commands {

// "members.2.skills.stealth: 19 -> 50", one per field that differs, in the dump's order; the
// values as the dump writes them (names as JSON strings).
std::vector<std::string> difference_lines(const Party& from, const Party& to);

// The merge patch in the dump's shape that makes `from`'s members those of `to`: {} when they
// are the same.
Json difference_patch(const Party& from, const Party& to);

}  // namespace commands
