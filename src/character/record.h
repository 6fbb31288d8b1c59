// One party member's record in a save file, and the member held in memory while it is edited.
// Each pass opens the file, moves forward through it with relative skips, and closes it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace character {

constexpr int party_size = 4;
constexpr long record_start = 411;
constexpr long record_size = 554;
constexpr long record_edited_bytes = 108;  // offsets 0 to 107 are read or written
// Member 3's last edited byte is at 2073 + 107.
constexpr long least_save_size =
    record_start + record_size * (party_size - 1) + record_edited_bytes;

// The full path of the save file chosen at the last pick.
extern std::string save_path;

// The highlighted roster line, which is also the number of the member's record.
extern int party_slot;

// Age, sex, seven attributes and nineteen skills.
using CharacterFields = std::array<std::uint16_t, 28>;
extern CharacterFields character_fields;

extern std::array<char, 10> nickname;   // at most 9 characters and a NUL
extern std::array<char, 24> real_name;  // at most 23 characters and a NUL

// Everything above as at the start of a run.
void reset_character_state();

using PartyNames = std::array<std::array<char, 24>, party_size>;

// Each pass reports a failure to the user itself (a message window) and returns false; then
// nothing half-read has reached memory and nothing has been claimed as saved.

// Whether the file named by save_path can be edited at all: opens for reading and writing,
// is a regular file and holds every byte the passes touch.
bool check_save_file();
// The name pass: the text of each member's 23-byte Real name field. With `tell_user` false a
// failure is only returned, for a caller that has just told the user about the file.
bool read_party_names(PartyNames& names, bool tell_user = true);
bool load_character();
// Shows the saving notice, writes the member, and waits 1500 ms.
bool store_character();

}  // namespace character
