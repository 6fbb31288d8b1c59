// The names by which scripts call a member's fields: the sheet's labels in snake_case, each with
// its group in the JSON ("" for the four at the top, "attributes", "skills") and its sheet row.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "character/party.h"

namespace commands {

struct FieldName {
    std::string_view group;
    std::string name;
    int row;
};

// In the sheet's order: nickname, real_name, age, sex, the attributes, the skills.
const std::array<FieldName, character::member_rows>& field_names();

// "stealth" or "skills.stealth"; nothing for a name no field has.
std::optional<int> row_named(std::string_view name);

// What a row holds.
enum class RowKind { name, number, sex };
RowKind kind_of(int row);
// A name row's width in characters.
int name_width(int row);

}  // namespace commands
