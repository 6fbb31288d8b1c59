// One party member's record in a save file, and the member held in memory while it is edited.
// Each pass opens the file, moves forward through it with relative skips, and closes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "character/save_file.h"
#include "character/store_outcome.h"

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

// The character in memory, shared by the flow, the passes and the sheet for the whole run
// (defined with the layer's other run state in character_state.cpp).

// The full path of the save file chosen at the last pick.
extern std::string save_path;

// The highlighted roster line, which is also the number of the member's record.
extern int party_slot;

// Age, sex, seven attributes and nineteen skills.
using CharacterFields = std::array<std::uint16_t, 28>;
extern CharacterFields character_fields;

extern std::array<char, 10> nickname;  // at most 9 characters and a NUL
// At most 23 characters and a NUL. No pass loads it: the roster puts it here before the sheet
// opens, read back from its own line (the name pass's text, trailing blanks cut); the sheet
// edits it and the save writes it.
extern std::array<char, 24> real_name;

// The file, the member, the layer's own state and the backups as at the start of a run.
void reset_character_state();

using PartyNames = std::array<std::array<char, 24>, party_size>;

// The passes over the file named by save_path. Each returns its outcome and shows nothing;
// after a failure nothing half-read has reached memory.

// Whether the file can be edited at all: opens for reading and writing, is a regular file and
// holds every byte the passes touch.
SaveFailure check_file();
// The name pass: the text of each member's 23-byte Real name field.
SaveFailure read_names(PartyNames& names);
// The member at party_slot into character_fields and nickname; real_name is not read.
SaveFailure load_member();
// Writes the member held in memory at party_slot. The member in the file ends all old or all
// new; nothing is written when the file is not the one, or the member not the bytes, that the
// last load or save found.
StoreOutcome save_member();

// The passes as the screens call them: on a failure the user is told (record_messages.h) and
// the result is false.
bool check_save_file();
bool read_party_names(PartyNames& names);
bool load_character();
// Shows the saving notice, saves the member, waits 1500 ms, then tells of a failure.
bool store_character();

}  // namespace character
