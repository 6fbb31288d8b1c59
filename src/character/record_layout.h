// Where a party member's record stands in a save file, and the fields in it that the editor
// reads and writes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace character {

constexpr int party_size = 4;
constexpr long record_start = 411;
constexpr long record_size = 554;

// A field of a member's record: its first byte counted from the record's start, and its width.
struct RecordField {
    long offset, width;
};

// The fields the passes read or write, in file order; every other byte is left as it is.
enum class Field : std::size_t {
    age,
    sex,
    real_name,
    nickname,
    attributes,
    attributes_copy,
    skills
};

constexpr std::array<RecordField, 7> record_layout = {{
    {0, 1},    // Age
    {5, 1},    // Sex
    {19, 23},  // Real name
    {44, 9},   // Nickname
    {75, 7},   // the seven attributes
    {82, 7},   // the same seven again, written with the first block's values
    {89, 19},  // the nineteen skills
}};

constexpr RecordField field_of(Field field) {
    return record_layout[static_cast<std::size_t>(field)];
}

// Offsets 0 to 107 of a record hold every field; a save rewrites them as one span.
constexpr long record_edited_bytes = field_of(Field::skills).offset + field_of(Field::skills).width;
using MemberSpan = std::array<std::uint8_t, record_edited_bytes>;

// Member 3's last edited byte is at 2073 + 107.
constexpr long least_save_size =
    record_start + record_size * (party_size - 1) + record_edited_bytes;

}  // namespace character
