#include "character/record.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "character/save_file.h"
#include "host/cp437.h"
#include "screen/keyboard.h"
#include "screen/kit.h"
#include "screen/message.h"

namespace character {

std::string save_path;
int party_slot = 0;
CharacterFields character_fields{};
std::array<char, 10> nickname{};
std::array<char, 24> real_name{};

void reset_character_state() {
    save_path.clear();
    party_slot = 0;
    character_fields = {};
    nickname = {};
    real_name = {};
}

namespace {

constexpr long real_name_offset = 19;
constexpr std::size_t real_name_width = 23;
constexpr std::size_t nickname_width = 9;
constexpr std::size_t attribute_count = 7;
constexpr std::size_t skill_count = 19;

long member_record(int slot) {
    return record_start + record_size * slot;
}

// True when the step succeeded; otherwise the user is told why the file named by save_path
// could not be used (the name on a line of its own when it does not fit beside the heading).
bool succeeded_or_told(SaveFailure failure, std::string_view heading) {
    if (failure == SaveFailure::none) return true;
    const std::string path = save_path;
    const std::string name = host::utf8_to_cp437(path.substr(path.find_last_of('/') + 1));
    const std::string one_line = std::string(heading) + " " + name;
    if (one_line.size() <= screen::message_width) {
        screen::show_message({one_line, describe(failure)});
    } else {
        screen::show_message({heading, name, describe(failure)});
    }
    return false;
}

bool succeeded_or_told(SaveFailure failure) {
    return succeeded_or_told(failure, "Cannot use");
}

// A text field's text: its bytes before the first NUL, all of them when it holds none.
template <std::size_t N, std::size_t Width>
void take_text(std::array<char, N>& text, const std::array<std::uint8_t, Width>& field) {
    static_assert(Width < N, "room for the NUL");
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    const auto length = static_cast<std::size_t>(end - field.begin());
    std::copy(field.begin(), end, text.begin());
    text[length] = '\0';
}

// A text, then NULs up to the field's width; never more than the field, even if the text
// lost its NUL.
template <std::size_t Width, std::size_t N>
std::array<std::uint8_t, Width> padded(const std::array<char, N>& text) {
    std::array<std::uint8_t, Width> field{};
    const auto end = std::find(text.begin(), text.begin() + std::min(N, Width), '\0');
    std::copy(text.begin(), end, field.begin());
    return field;
}

std::uint8_t low_byte(std::uint16_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

bool check_save_file() {
    SaveFile file(save_path, least_save_size);
    return succeeded_or_told(file.close());
}

bool read_party_names(PartyNames& names, bool tell_user) {
    SaveFile file(save_path, least_save_size);
    PartyNames read{};
    file.skip(record_start + real_name_offset);
    for (int k = 0; k < party_size; ++k) {
        std::array<std::uint8_t, real_name_width> field{};
        file.read(field);
        take_text(read[static_cast<std::size_t>(k)], field);
        if (k + 1 < party_size) file.skip(record_size - static_cast<long>(real_name_width));
    }
    const SaveFailure failure = file.close();
    if (failure != SaveFailure::none) return tell_user ? succeeded_or_told(failure) : false;
    names = read;
    return true;
}

bool load_character() {
    SaveFile file(save_path, least_save_size);
    std::array<std::uint8_t, 1> age{}, sex{};
    std::array<std::uint8_t, nickname_width> nickname_field{};
    std::array<std::uint8_t, attribute_count> attributes{};
    std::array<std::uint8_t, skill_count> skills{};
    file.skip(member_record(party_slot));
    file.read(age);
    file.skip(4);
    file.read(sex);
    file.skip(13 + static_cast<long>(real_name_width) + 2);
    file.read(nickname_field);
    file.skip(22);
    file.read(attributes);
    file.skip(static_cast<long>(attribute_count));  // the second block follows the first
    file.read(skills);
    if (!succeeded_or_told(file.close())) return false;

    character_fields[0] = age[0];
    character_fields[1] = sex[0];
    std::copy(attributes.begin(), attributes.end(), character_fields.begin() + 2);
    std::copy(skills.begin(), skills.end(), character_fields.begin() + 2 + attribute_count);
    take_text(nickname, nickname_field);
    return true;
}

bool store_character() {
    screen::print_at(23, 24, 0x9F, "   Saving stats ... please wait    ");
    SaveFile file(save_path, least_save_size);
    std::array<std::uint8_t, attribute_count> attributes{};
    std::array<std::uint8_t, skill_count> skills{};
    std::transform(character_fields.begin() + 2, character_fields.begin() + 9, attributes.begin(),
                   low_byte);
    std::transform(character_fields.begin() + 9, character_fields.end(), skills.begin(), low_byte);
    file.skip(member_record(party_slot));
    file.write(std::array{low_byte(character_fields[0])});
    file.skip(4);
    file.write(std::array{low_byte(character_fields[1])});
    file.skip(13);
    file.write(padded<real_name_width>(real_name));
    file.skip(2);
    file.write(padded<nickname_width>(nickname));
    file.skip(22);
    file.write(attributes);
    file.write(attributes);  // the second block always equals the first
    file.write(skills);
    const SaveFailure failure = file.close();
    screen::wait_ms(1500);
    return succeeded_or_told(failure, "Not saved to");
}

}  // namespace character
