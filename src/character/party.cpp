// Decoding and encoding a member's fields, at the places record_layout gives.
#include "character/party.h"

#include <algorithm>
#include <cstddef>

#include "character/save_file_write.h"

namespace character {
namespace {

constexpr std::size_t attribute_count = 7;
// Values 0 and 1 are age and sex, 2 to 8 the attributes, and 9 to 27 the skills.
constexpr std::size_t first_skill = 2 + attribute_count;

// A view into `span`, not a copy: what is written through it lands in the member's bytes, and it
// must not outlive them.
std::span<std::uint8_t> bytes_of(MemberSpan& span, Field field) {
    const RecordField place = field_of(field);
    return std::span(span).subspan(static_cast<std::size_t>(place.offset),
                                   static_cast<std::size_t>(place.width));
}

std::span<const std::uint8_t> bytes_of(const MemberSpan& span, Field field) {
    const RecordField place = field_of(field);
    return std::span(span).subspan(static_cast<std::size_t>(place.offset),
                                   static_cast<std::size_t>(place.width));
}

// A text, then NULs up to the field's width; never more than the field, even if the text
// lost its NUL.
template <std::size_t N>
void put_text(std::span<std::uint8_t> field, const std::array<char, N>& text) {
    // Clearing the whole field first keeps the tail of a longer old name from staying behind a
    // shorter new one.
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    // The array is one longer than its field, 10 against 9 for the nickname, so the search stops
    // at the smaller of the two sizes.
    const auto end = std::find(text.begin(), text.begin() + std::min(N, field.size()), '\0');
    std::copy(text.begin(), end, field.begin());
}

// A value has one byte in the file, so only its low eight bits are kept: 300 would be stored as
// 44.
std::uint8_t low_byte(std::uint16_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

// Where value `index` stands: its field and its byte in it.
struct ValuePlace {
    Field field;
    std::size_t byte;
};
// Value 4 is byte 2 of the attributes and value 9 is byte 0 of the skills. The index is not
// checked here, so it must be below 28.
constexpr ValuePlace place_of(std::size_t index) {
    if (index == 0) return {Field::age, 0};
    if (index == 1) return {Field::sex, 0};
    if (index < first_skill) return {Field::attributes, index - 2};
    return {Field::skills, index - first_skill};
}

}  // namespace

Member member_of(const MemberSpan& span) {
    Member member;
    for (std::size_t i = 0; i < member.fields.size(); ++i) {
        const ValuePlace place = place_of(i);
        member.fields[i] = bytes_of(span, place.field)[place.byte];
    }
    take_text(member.nickname, bytes_of(span, Field::nickname));
    take_text(member.real_name, bytes_of(span, Field::real_name));
    return member;
}

// Row 4 is value 2, the first attribute, and goes to offsets 75 and 82 of the record. A row must
// be from 0 to member_rows - 1.
void put_row(MemberSpan& span, const Member& member, int row) {
    if (row == 0) return put_text(bytes_of(span, Field::nickname), member.nickname);
    if (row == 1) return put_text(bytes_of(span, Field::real_name), member.real_name);
    const auto index = static_cast<std::size_t>(row - 2);
    const ValuePlace place = place_of(index);
    const std::uint8_t byte = low_byte(member.fields[index]);
    bytes_of(span, place.field)[place.byte] = byte;
    // The second block always equals the first.
    if (place.field == Field::attributes) bytes_of(span, Field::attributes_copy)[place.byte] = byte;
}

// `span` is taken by value, so the caller's bytes stay as they were, and those outside the fields
// are carried over into the result.
MemberSpan with_member(MemberSpan span, const Member& member) {
    for (int row = 0; row < member_rows; ++row) put_row(span, member, row);
    return span;
}

// `party` begins at the first record, so record_start is not added: member 3 starts at 1662 and
// its 108 bytes end at 1770, exactly party_bytes. `member` must be 0 to 3.
MemberSpan member_span(const PartySpan& party, int member) {
    MemberSpan span{};
    const auto first = static_cast<std::size_t>(record_size * member);
    std::copy_n(party.begin() + static_cast<long>(first), span.size(), span.begin());
    return span;
}

// Replaces only the 108 edited bytes, so the rest of the 554-byte record keeps what `party` held.
void put_member_span(PartySpan& party, int member, const MemberSpan& span) {
    std::copy(span.begin(), span.end(), party.begin() + record_size * member);
}

PartyRead read_party(const std::string& path, bool update) {
    PartyRead read;
    read.failure =
        read_span(path, least_save_size, party_first_byte, read.bytes, read.state, update);
    return read;
}

}  // namespace character
