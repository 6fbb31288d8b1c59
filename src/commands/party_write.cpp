// Through the save file's own pass: one descriptor from the check to the write.
#include "commands/party_write.h"

#include "character/backup.h"
#include "character/save_file.h"

namespace commands {
namespace {

using character::PartySpan;
using character::SaveFailure;
using character::SaveFile;

// Puts the old bytes back in a pass of its own, after the pass that wrote could not close.
bool put_back(const std::string& path, const PartySpan& old, character::FileIdentity identity) {
    SaveFile file(path, character::least_save_size);
    PartySpan now{};
    file.skip(character::party_first_byte);
    file.read(now);
    if (file.failure() != SaveFailure::none || file.identity() != identity) return false;
    const bool mended = file.overwrite(old) == character::party_bytes && file.sync();
    return file.close() == SaveFailure::none && mended;
}

}  // namespace

WriteResult write_party(const std::string& path, const character::PartyRead& as_read,
                        const PartySpan& wanted) {
    SaveFile file(path, character::least_save_size);
    PartySpan old{};
    file.skip(character::party_first_byte);
    file.read(old);
    if (file.failure() == SaveFailure::missing) return {Written::changed, "It is gone."};
    if (file.failure() != SaveFailure::none) {
        return {Written::failed, character::describe(file.close())};
    }
    if (file.identity() != as_read.identity || old != as_read.bytes) {
        file.close();  // only read from
        return {Written::changed};
    }
    if (const std::string reason = character::back_up_before_first_save(path); !reason.empty()) {
        file.close();  // only read from
        return {Written::no_backup, reason};
    }
    constexpr long whole = character::party_bytes;
    const long went = file.overwrite(wanted);
    PartySpan back{};
    if (went == whole && file.sync() && file.read_again(back) && back == wanted) {
        const character::FileIdentity identity = file.identity();
        if (file.close() == SaveFailure::none) return {Written::done};
        // A close that fails may have lost what was written: the old bytes go back.
        return {put_back(path, old, identity) ? Written::failed : Written::damaged,
                character::describe(SaveFailure::write_failed)};
    }
    const std::string why = character::describe(file.write_failure());
    // A write that failed before a byte went has changed nothing; else the old bytes go back,
    // and what the file then holds decides whether it may be damaged.
    bool mended = went == 0 || (file.overwrite(old) == whole && file.sync());
    PartySpan now{};
    mended = mended || (file.read_again(now) && now == old);
    file.close();  // the outcome is settled by whether the old bytes are back
    return {mended ? Written::failed : Written::damaged, why};
}

}  // namespace commands
