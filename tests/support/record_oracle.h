// The tests' own account of where a member's fields lie in a save file, written from the file's
// layout and never from the program's table, so that a fault in that table shows.
#pragma once

#include <array>
#include <cstddef>

namespace test::record {

constexpr std::size_t members = 4;
constexpr std::size_t first_record = 411;
constexpr std::size_t record_size = 554;

// The fields the editor reads or writes, offsets counted from the record's first byte.
struct Place {
    std::size_t offset, width;
};
constexpr Place age{0, 1};
constexpr Place sex{5, 1};
constexpr Place real_name{19, 23};
constexpr Place nickname{44, 9};
constexpr Place attributes{75, 7};
constexpr Place attributes_copy{82, 7};  // written with the first block's values, never read
constexpr Place skills{89, 19};
constexpr std::array<Place, 7> fields = {
    age, sex, real_name, nickname, attributes, attributes_copy, skills};

constexpr std::size_t member_span = 108;   // offsets 0 to 107 hold every field
constexpr std::size_t bytes_written = 67;  // the fields' widths together
constexpr std::size_t least_size = 2181;   // member 3's last field ends at byte 2180

constexpr std::size_t record_of(int member) {
    return first_record + record_size * static_cast<std::size_t>(member);
}

// A field's first byte in the file.
constexpr std::size_t at(int member, Place place) {
    return record_of(member) + place.offset;
}

// Whether byte `offset` of the file belongs to a field that a save of `member` writes.
constexpr bool written_by_save(int member, std::size_t offset) {
    for (const Place& place : fields) {
        const std::size_t first = at(member, place);
        if (offset >= first && offset < first + place.width) return true;
    }
    return false;
}

static_assert(at(3, age) == 2073 && at(3, real_name) == 2092 && at(3, nickname) == 2117);
static_assert(at(3, attributes) == 2148 && at(3, attributes_copy) == 2155 && at(3, skills) == 2162);
static_assert(at(3, skills) + skills.width == least_size);

}  // namespace test::record
