// The party as JSON: the dump, its schema, one value as text, and the checks that a value from
// a script must pass before it may reach a member.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "character/party.h"

namespace commands {

using Json = nlohmann::ordered_json;
using Party = std::array<character::Member, character::party_size>;

constexpr const char* party_format = "fenedit-party";
constexpr int party_version = 1;

Party party_of(const character::PartySpan& bytes);

// A member as the roster numbers it and the dump keys it, "1" to "4", as 0 to 3.
std::optional<int> member_number(const std::string& text);

// The whole document; with `only`, the members object holds that member (0 to 3) alone.
Json dump_party(const Party& party, const std::string& file_name,
                std::optional<int> only = std::nullopt);
Json party_schema();

// A row's value as the dump holds it.
Json row_value(const character::Member& member, int row);

// A value as `get` prints it: a name as UTF-8, sex as male or female, others as numbers.
std::string value_text(const character::Member& member, int row);

// Puts `value` into `member`'s row; empty, or why it is refused. A value equal to the one
// `as_read` holds is always taken, so that what a dump shows can be given back unchanged.
std::string take_value(character::Member& member, const character::Member& as_read, int row,
                       const Json& value);

// Applies a merge patch in the dump's shape to `party`; every refusal, each naming its place.
std::vector<std::string> apply_patch(Party& party, const Json& patch);

}  // namespace commands
