// The four members' fields as plain values, decoded from a save file's bytes and encoded back
// into them field by field, for the sheet and for the commands alike.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "character/record.h"
#include "character/save_file.h"

namespace character {

// One member: the 28 values in the sheet's order and the two names as code page 437 text.
struct Member {
    CharacterFields fields{};
    std::array<char, 10> nickname{};
    std::array<char, 24> real_name{};
    friend bool operator==(const Member&, const Member&) = default;
};

// A text field's text: its bytes before the first NUL, all of them when it holds none.
template <std::size_t N>
void take_text(std::array<char, N>& text, std::span<const std::uint8_t> field) {
    static_assert(N > 0);
    const auto room = field.first(std::min(N - 1, field.size()));
    const auto end = std::find(room.begin(), room.end(), std::uint8_t{0});
    text.fill('\0');
    std::copy(room.begin(), end, text.begin());
}

// A sheet row is one field: row 0 the nickname, row 1 the real name, row r from 2 on value
// r - 2.
constexpr int member_rows = 30;

Member member_of(const MemberSpan& span);
// Puts one row's field of `member` into `span`; an attribute goes into both blocks.
void put_row(MemberSpan& span, const Member& member, int row);
// Every row's field; the other bytes of `span` stay.
MemberSpan with_member(MemberSpan span, const Member& member);

// From the first member's first field to the last member's last: one read, one write.
constexpr long party_first_byte = record_start;
constexpr long party_bytes = least_save_size - record_start;
using PartySpan = std::array<std::uint8_t, party_bytes>;

MemberSpan member_span(const PartySpan& party, int member);
void put_member_span(PartySpan& party, int member, const MemberSpan& span);

// The party's bytes as one pass found them, with the whole file's state then.
struct PartyRead {
    SaveFailure failure = SaveFailure::none;
    FileState state{};
    PartySpan bytes{};
};
// Opened for update, as a write needs it, or only to read.
PartyRead read_party(const std::string& path, bool update);

}  // namespace character
