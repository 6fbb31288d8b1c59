// The field names, made from the sheet's own label lines so that the two never differ.
#include "commands/party_fields.h"

#include "character/record.h"
#include "character/sheet_layout.h"

namespace commands {
namespace {

// Ties the names that scripts use to the sheet's row numbers. make_names goes through the sheet's
// labels once, field_names keeps the table it makes, and row_named searches that table. kind_of
// and name_width take the row number found there, so the three agree only while the row order
// stays the sheet's.
constexpr int first_attribute_row = character::sex_row + 1;
// The group of a field follows from its row alone, so a change in the number of attribute rows
// must change this 7 too.
constexpr int first_skill_row = first_attribute_row + 7;

// "Read & Write      :" -> "read_and_write".
std::string snake_case(std::string_view label) {
    std::string name;
    bool gap = false;
    for (const char c : label) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && c != '&') {
            // A run of other characters only marks a gap, and the '_' is written when a further
            // word begins. Leading blanks and the closing spaces and colon therefore leave nothing
            // behind.
            gap = !name.empty();
            continue;
        }
        if (gap) name += '_';
        gap = false;
        if (c == '&') {
            name += "and";
            // The word after '&' gets its '_' even if no space stands between them.
            gap = true;
        } else {
            name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    return name;
}

std::array<FieldName, character::member_rows> make_names() {
    std::array<FieldName, character::member_rows> names;
    constexpr int column = static_cast<int>(character::sheet_labels.size());
    for (int row = 0; row < character::member_rows; ++row) {
        const character::LabelLine& line =
            character::sheet_labels[static_cast<std::size_t>(row % column)];
        const std::string_view group = row < first_attribute_row ? ""
                                       : row < first_skill_row   ? "attributes"
                                                                 : "skills";
        names[static_cast<std::size_t>(row)] = {
            group, snake_case(row < column ? line.left : line.right), row};
    }
    return names;
}

}  // namespace

const std::array<FieldName, character::member_rows>& field_names() {
    static const auto names = make_names();
    return names;
}

std::optional<int> row_named(std::string_view name) {
    for (const FieldName& field : field_names()) {
        if (name == field.name) return field.row;
        // The size is compared first, so the parts must fill the name exactly and the index of the
        // '.' is in range. "skills.stealth" is 6 + 1 + 7 = 14 characters.
        if (!field.group.empty() && name.size() == field.group.size() + 1 + field.name.size() &&
            name.starts_with(field.group) && name[field.group.size()] == '.' &&
            name.ends_with(field.name)) {
            return field.row;
        }
    }
    return std::nullopt;
}

RowKind kind_of(int row) {
    if (row == character::nickname_row || row == character::real_name_row) return RowKind::name;
    return row == character::sex_row ? RowKind::sex : RowKind::number;
}

// Meant for the two name rows; any row but the nickname's gives the real name's width.
int name_width(int row) {
    return static_cast<int>(character::field_of(row == character::nickname_row
                                                    ? character::Field::nickname
                                                    : character::Field::real_name)
                                .width);
}

}  // namespace commands
