#include "character/record.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "character/backup.h"
#include "character/character_state.h"
#include "character/record_messages.h"
#include "character/save_file.h"
#include "screen/keyboard.h"
#include "screen/kit.h"

namespace character {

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

long member_record(int slot) {
    return record_start + record_size * slot;
}

std::span<std::uint8_t> bytes_of(MemberSpan& span, Field field) {
    const RecordField place = field_of(field);
    return std::span(span).subspan(static_cast<std::size_t>(place.offset),
                                   static_cast<std::size_t>(place.width));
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

// Puts the old bytes back in a pass of its own, after the pass that wrote could not close.
bool put_back(const MemberSpan& old, FileIdentity identity) {
    SaveFile file(save_path, least_save_size);
    MemberSpan now{};
    file.skip(member_record(party_slot));
    file.read(now);
    if (file.failure() != SaveFailure::none || file.identity() != identity) return false;
    const bool mended = file.overwrite(old) == record_edited_bytes && file.sync();
    return file.close() == SaveFailure::none && mended;
}

}  // namespace

// One pass: read the member's span, write the new span with one call, and on any failure
// put the old span back, so that the member is either all old or all new.
StoreOutcome save_member() {
    SaveFile file(save_path, least_save_size);
    MemberSpan old{};
    file.skip(member_record(party_slot));
    file.read(old);
    if (file.failure() != SaveFailure::none) return {Stored::not_saved, file.close()};
    const LoadedMember& loaded = character_state.loaded;
    const bool same_member = loaded.known && loaded.path == save_path && loaded.slot == party_slot;
    if (same_member && (file.identity() != loaded.identity || old != loaded.bytes)) {
        file.close();  // only read from; the user hears of the change instead
        return {Stored::changed};
    }
    // The copy is of the file as it is now, which is as the sheet found it.
    const std::string reason = back_up_before_first_save(save_path);
    if (!reason.empty()) {
        file.close();  // only read from
        return {Stored::no_backup, SaveFailure::none, reason};
    }
    const MemberSpan wanted = with_member(old);
    constexpr long whole = record_edited_bytes;
    const long went = file.overwrite(wanted);
    if (went == whole && file.sync()) {
        const FileIdentity identity = file.identity();
        if (file.close() == SaveFailure::none) {
            character_state.loaded = {true, save_path, party_slot, identity, wanted};
            return {Stored::saved};
        }
        // A close that fails may have lost what was written: the old member goes back.
        if (put_back(old, identity)) return {Stored::not_saved, SaveFailure::write_failed};
        return {Stored::damaged, SaveFailure::write_failed, {}, backup_made_of(save_path)};
    }
    const SaveFailure why = file.write_failure();
    // A write that failed before a byte went has changed nothing; else the old bytes go back,
    // and what the file then holds decides whether it may be damaged.
    bool mended = went == 0 || (file.overwrite(old) == whole && file.sync());
    MemberSpan now{};
    mended = mended || (file.read_again(now) && now == old);
    file.close();  // the outcome is settled by whether the old bytes are back
    if (mended) return {Stored::not_saved, why};
    return {Stored::damaged, why, {}, backup_made_of(save_path)};
}

SaveFailure check_file() {
    SaveFile file(save_path, least_save_size);
    return file.close();
}

SaveFailure read_names(PartyNames& names) {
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
    if (failure == SaveFailure::none) names = read;
    return failure;
}

SaveFailure load_member() {
    SaveFile file(save_path, least_save_size);
    MemberSpan span{};
    file.skip(member_record(party_slot));
    file.read(span);
    const FileIdentity identity = file.identity();
    if (const SaveFailure failure = file.close(); failure != SaveFailure::none) return failure;

    character_fields[0] = bytes_of(span, Field::age)[0];
    character_fields[1] = bytes_of(span, Field::sex)[0];
    const auto attributes = bytes_of(span, Field::attributes);
    const auto skills = bytes_of(span, Field::skills);
    std::copy(attributes.begin(), attributes.end(), character_fields.begin() + 2);
    std::copy(skills.begin(), skills.end(), character_fields.begin() + 2 + attribute_count);
    take_text(nickname, bytes_of(span, Field::nickname));
    character_state.loaded = {true, save_path, party_slot, identity, span};
    return SaveFailure::none;
}

bool check_save_file() {
    return told_unless_usable(check_file());
}

bool read_party_names(PartyNames& names) {
    return told_unless_usable(read_names(names));
}

bool load_character() {
    return told_unless_usable(load_member());
}

bool store_character() {
    screen::print_at(23, 24, 0x9F, "   Saving stats ... please wait    ");
    const StoreOutcome outcome = save_member();
    screen::wait_ms(1500);
    return told_unless_saved(outcome);
}

}  // namespace character
