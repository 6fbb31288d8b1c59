#include "character/record.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "character/backup.h"
#include "character/save_file.h"
#include "character/save_file_write.h"
#include "host/cp437.h"
#include "host/directory.h"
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
    forget_loaded_member();
    forget_backups();
    backups_enabled = true;
}

namespace {

constexpr std::size_t attribute_count = 7;
constexpr std::size_t skill_count = 19;

static_assert(field_of(Field::age).width == 1 && field_of(Field::sex).width == 1);
static_assert(field_of(Field::attributes).width == attribute_count);
static_assert(field_of(Field::attributes_copy).width == attribute_count);
static_assert(field_of(Field::skills).width == skill_count);
static_assert(field_of(Field::real_name).width < std::tuple_size_v<decltype(real_name)>);
static_assert(field_of(Field::nickname).width < std::tuple_size_v<decltype(nickname)>);
static_assert(
    [] {
        for (std::size_t i = 1; i < record_layout.size(); ++i) {
            if (record_layout[i].offset <
                record_layout[i - 1].offset + record_layout[i - 1].width) {
                return false;
            }
        }
        return true;
    }(),
    "fields in file order, none over another, so every skip goes forward");

// The member as the sheet loaded it, to see at the save whether another program has changed
// the file since.
struct LoadedMember {
    bool known = false;
    std::string path;
    int slot = 0;
    FileState state{};
    MemberSpan bytes{};
};
LoadedMember loaded;

long member_record(int slot) {
    return record_start + record_size * slot;
}

std::span<std::uint8_t> bytes_of(MemberSpan& span, Field field) {
    const RecordField place = field_of(field);
    return std::span(span).subspan(static_cast<std::size_t>(place.offset),
                                   static_cast<std::size_t>(place.width));
}

std::string file_name() {
    return host::utf8_to_cp437(save_path.substr(save_path.find_last_of(host::path_separator) + 1));
}

void tell(std::string_view heading, const std::vector<std::string>& reason) {
    screen::show_message_about(heading, file_name(), reason);
}

// Tells the user why the file named by save_path could not be used; true when it could.
bool succeeded(SaveFailure failure, std::string_view heading = "Cannot use") {
    if (failure == SaveFailure::none) return true;
    tell(heading, {describe(failure)});
    return false;
}

// A text field's text: its bytes before the first NUL, all of them when it holds none.
template <std::size_t N>
void take_text(std::array<char, N>& text, std::span<const std::uint8_t> field) {
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    const auto length = static_cast<std::size_t>(end - field.begin());
    std::copy(field.begin(), end, text.begin());
    text[length] = '\0';
}

// A text, then NULs up to the field's width; never more than the field, even if the text
// lost its NUL.
template <std::size_t N>
void put_text(std::span<std::uint8_t> field, const std::array<char, N>& text) {
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    const auto end = std::find(text.begin(), text.begin() + std::min(N, field.size()), '\0');
    std::copy(text.begin(), end, field.begin());
}

std::uint8_t low_byte(std::uint16_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

// The member's span with the values held in memory put into its fields; the other bytes stay.
MemberSpan with_member(MemberSpan span) {
    bytes_of(span, Field::age)[0] = low_byte(character_fields[0]);
    bytes_of(span, Field::sex)[0] = low_byte(character_fields[1]);
    put_text(bytes_of(span, Field::real_name), real_name);
    put_text(bytes_of(span, Field::nickname), nickname);
    const auto attributes = character_fields.begin() + 2;
    std::transform(attributes, attributes + attribute_count,
                   bytes_of(span, Field::attributes).begin(), low_byte);
    // The second block always equals the first.
    std::transform(attributes, attributes + attribute_count,
                   bytes_of(span, Field::attributes_copy).begin(), low_byte);
    std::transform(attributes + attribute_count, character_fields.end(),
                   bytes_of(span, Field::skills).begin(), low_byte);
    return span;
}

using Outcome = SpanOutcome;
using Stored = SpanWritten;

// One pass: read the member's span, write the new span with one call, and on any failure
// put the old span back, so that the member is either all old or all new.
Stored write_member() {
    const bool same_member = loaded.known && loaded.path == save_path && loaded.slot == party_slot;
    const AsRead as_loaded{loaded.state, {loaded.bytes.begin(), loaded.bytes.end()}};
    Stored stored =
        write_span(save_path, least_save_size, member_record(party_slot), record_edited_bytes,
                   same_member ? &as_loaded : nullptr, [](std::span<std::uint8_t> span) {
                       MemberSpan member{};
                       std::copy(span.begin(), span.end(), member.begin());
                       member = with_member(member);
                       std::copy(member.begin(), member.end(), span.begin());
                   });
    if (stored.outcome == Outcome::saved) {
        loaded = {true, save_path, party_slot, stored.state, {}};
        std::copy(stored.bytes.begin(), stored.bytes.end(), loaded.bytes.begin());
    }
    return stored;
}

// True when the member was saved; otherwise the user is told why not.
bool saved(const Stored& stored) {
    constexpr std::string_view heading = "Not saved to";
    switch (stored.outcome) {
        case Outcome::saved:
            return true;
        case Outcome::not_saved:
            return succeeded(stored.failure, heading);
        case Outcome::changed:
            tell(heading, {"The file was changed by", "another program since it was", "opened."});
            return false;
        case Outcome::no_backup:
            tell(heading, {"No backup could be made:", stored.reason, "Start with --no-backup to",
                           "save without one."});
            return false;
        case Outcome::damaged: {
            const std::string backup = backup_made_of(save_path);
            std::vector<std::string> lines = {describe(stored.failure), "The file may be damaged."};
            if (backup.empty()) {
                lines.push_back("There is no backup of it.");
            } else {
                lines.push_back("Its backup is");
                for (std::string& line : screen::wrapped_lines(host::utf8_to_cp437(backup), 6)) {
                    lines.push_back(std::move(line));
                }
            }
            tell(heading, lines);
            return false;
        }
    }
    return false;
}

}  // namespace

void forget_loaded_member() {
    loaded = {};
}

bool check_save_file() {
    SaveFile file(save_path, least_save_size);
    return succeeded(file.close());
}

bool read_party_names(PartyNames& names, bool tell_user) {
    SaveFile file(save_path, least_save_size);
    PartyNames read{};
    constexpr RecordField name = field_of(Field::real_name);
    file.skip(record_start + name.offset);
    for (int k = 0; k < party_size; ++k) {
        std::array<std::uint8_t, static_cast<std::size_t>(name.width)> field{};
        file.read(field);
        take_text(read[static_cast<std::size_t>(k)], field);
        if (k + 1 < party_size) file.skip(record_size - name.width);
    }
    const SaveFailure failure = file.close();
    if (failure != SaveFailure::none) return tell_user ? succeeded(failure) : false;
    names = read;
    return true;
}

bool load_character() {
    MemberSpan span{};
    FileState state{};
    if (!succeeded(read_span(save_path, least_save_size, member_record(party_slot), span, state))) {
        return false;
    }

    character_fields[0] = bytes_of(span, Field::age)[0];
    character_fields[1] = bytes_of(span, Field::sex)[0];
    const auto attributes = bytes_of(span, Field::attributes);
    const auto skills = bytes_of(span, Field::skills);
    std::copy(attributes.begin(), attributes.end(), character_fields.begin() + 2);
    std::copy(skills.begin(), skills.end(), character_fields.begin() + 2 + attribute_count);
    take_text(nickname, bytes_of(span, Field::nickname));
    loaded = {true, save_path, party_slot, state, span};
    return true;
}

bool store_character() {
    screen::print_at(23, 24, 0x9F, "   Saving stats ... please wait    ");
    const Stored stored = write_member();
    screen::wait_ms(1500);
    return saved(stored);
}

}  // namespace character
