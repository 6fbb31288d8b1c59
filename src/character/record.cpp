/*
 * Moves one member between the save file and the globals that hold it in memory. Loading decodes
 * the member's span into those globals and keeps the raw bytes and the file's state in
 * character_state.loaded. Saving puts the globals back over the bytes found in the file and passes
 * the kept state along for comparison, then replaces it after a successful write. A load or save
 * therefore sets what the next save is checked against, and save_path and party_slot must be set
 * before either.
 */
#include "character/record.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "character/character_state.h"
#include "character/party.h"
#include "character/save_file.h"
#include "character/save_file_write.h"

namespace character {

namespace {

constexpr std::size_t attribute_count = 7;
constexpr std::size_t skill_count = 19;

static_assert(field_of(Field::age).width == 1 && field_of(Field::sex).width == 1);
static_assert(field_of(Field::attributes).width == attribute_count);
static_assert(field_of(Field::attributes_copy).width == attribute_count);
static_assert(field_of(Field::skills).width == skill_count);
// Each array must be longer than its field, so that a full field still leaves room for the closing
// NUL.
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

// The member's span with the values held in memory put into its fields; the other bytes stay.
MemberSpan with_member(const MemberSpan& span) {
    // real_name is written too, though load_member does not set it, so it must hold this member's
    // name before a save.
    return with_member(span, Member{character_fields, nickname, real_name});
}

}  // namespace

// One pass: read the member's span, write the new span with one call, and on any failure
// put the old span back, so that the member is either all old or all new.
StoreOutcome save_member() {
    const LoadedMember& loaded = character_state.loaded;
    // What was kept counts only for the same path and slot; otherwise a null pointer goes to
    // write_span and there is nothing to compare with.
    const bool same_member = loaded.known && loaded.path == save_path && loaded.slot == party_slot;
    const ExpectedFile as_loaded{loaded.state, {loaded.bytes.begin(), loaded.bytes.end()}};
    SpanWriteOutcome written =
        write_span(save_path, least_save_size, member_record(party_slot), record_edited_bytes,
                   same_member ? &as_loaded : nullptr, [](std::span<std::uint8_t> span) {
                       MemberSpan member{};
                       std::copy(span.begin(), span.end(), member.begin());
                       member = with_member(member);
                       std::copy(member.begin(), member.end(), span.begin());
                   });
    // Only a completed save moves the comparison point, so a second save is measured against what
    // the first one wrote. After another result the earlier state stays.
    if (written.result == Stored::saved) {
        character_state.loaded = {true, save_path, party_slot, written.state, {}};
        std::copy(written.bytes.begin(), written.bytes.end(), character_state.loaded.bytes.begin());
    }
    return written;
}

// The SaveFile constructor makes the checks and keeps a failure, which close() hands back; no
// member bytes are read.
SaveFailure check_file() {
    SaveFile file(save_path, least_save_size);
    return file.close();
}

SaveFailure read_names(PartyNames& names) {
    SaveFile file(save_path, least_save_size);
    PartyNames read{};
    constexpr RecordField name = field_of(Field::real_name);
    // The first name is at 411 + 19 = 430. After its 23 bytes, a skip of 531 leads to the next at
    // 984. Once a step has failed, skip and read do nothing more, so the loop needs no checks.
    file.skip(record_start + name.offset);
    for (int k = 0; k < party_size; ++k) {
        std::array<std::uint8_t, static_cast<std::size_t>(name.width)> field{};
        file.read(field);
        take_text(read[static_cast<std::size_t>(k)], field);
        if (k + 1 < party_size) file.skip(record_size - name.width);
    }
    const SaveFailure failure = file.close();
    // `names` is replaced only when all four names were read and the file closed without failure.
    if (failure == SaveFailure::none) names = read;
    return failure;
}

SaveFailure load_member() {
    MemberSpan span{};
    FileState state{};
    if (const SaveFailure failure =
            read_span(save_path, least_save_size, member_record(party_slot), span, state);
        failure != SaveFailure::none) {
        return failure;
    }

    // Memory is touched only from here on, so a failed load leaves the former member and its kept
    // state whole.
    const Member member = member_of(span);
    character_fields = member.fields;
    nickname = member.nickname;
    character_state.loaded = {true, save_path, party_slot, state, span};
    return SaveFailure::none;
}

}  // namespace character
