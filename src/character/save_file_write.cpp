#include "character/save_file_write.h"

#include "character/backup.h"
#include "host/save_in_progress.h"

namespace character {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Puts the old bytes back in a pass of its own, after the pass that wrote could not close.
bool put_back(const std::string& path, long least_size, long offset, const Bytes& old,
              FileIdentity identity) {
    SaveFile file(path, least_size);
    Bytes now(old.size());
    file.skip(offset);
    file.read(now);
    if (file.failure() != SaveFailure::none || file.identity() != identity) return false;
    const bool mended = file.overwrite(old) == static_cast<long>(old.size()) && file.sync();
    return file.close() == SaveFailure::none && mended;
}

}  // namespace

SaveFailure read_span(const std::string& path, long least_size, long offset,
                      std::span<std::uint8_t> bytes, FileState& state, bool update) {
    SaveFile file(path, least_size, update);
    file.skip(offset);
    file.read(bytes);
    file.state(state);
    return file.close();
}

namespace {

SpanWriteOutcome write_checked(const std::string& path, long least_size, long offset, long size,
                               const ExpectedFile* expected,
                               const std::function<void(std::span<std::uint8_t>)>& edit) {
    SaveFile file(path, least_size);
    Bytes old(static_cast<std::size_t>(size));
    file.skip(offset);
    file.read(old);
    if (file.failure() != SaveFailure::none) return {{Stored::not_saved, file.close()}};
    FileState as_found{};
    if (!file.state(as_found)) return {{Stored::not_saved, file.close()}};
    if (expected != nullptr &&
        (as_found != expected->state || (!expected->bytes.empty() && old != expected->bytes))) {
        file.close();  // only read from; the user hears of the change instead
        return {{Stored::changed}};
    }
    // The copy is of the file as it is now, which is as it was read.
    const std::string reason = back_up_before_first_save(path, file);
    if (!reason.empty()) {
        file.close();  // only read from
        return {{Stored::no_backup, SaveFailure::none, reason}};
    }
    // The last look before the one write: still this file under its name, and as it was.
    if (!file.unchanged_at(path, as_found)) {
        const bool unreadable = file.failure() != SaveFailure::none;
        file.close();  // only read from
        return unreadable ? SpanWriteOutcome{{Stored::not_saved, SaveFailure::read_failed}}
                          : SpanWriteOutcome{{Stored::changed}};
    }
    Bytes wanted = old;
    edit(wanted);
    const long went = file.overwrite(wanted);
    // What went is read back: a write the system took but did not keep is no save.
    Bytes back(wanted.size());
    if (went == size && file.sync() && file.read_again(back) && back == wanted) {
        const FileIdentity identity = file.identity();
        FileState written{};
        const bool known = file.state(written);
        if (file.close() == SaveFailure::none) {
            // A state that could not be read matches no file: the next save refuses.
            return {{Stored::saved}, known ? written : FileState{}, std::move(wanted)};
        }
        // A close that fails may have lost what was written: the old bytes go back.
        return {{put_back(path, least_size, offset, old, identity) ? Stored::not_saved
                                                                   : Stored::damaged,
                 SaveFailure::write_failed}};
    }
    const SaveFailure why = file.write_failure();
    // A write that failed before a byte went has changed nothing; else the old bytes go back,
    // and what the file then holds decides whether it may be damaged.
    bool mended = went == 0 || (file.overwrite(old) == size && file.sync());
    Bytes now(old.size());
    mended = mended || (file.read_again(now) && now == old);
    file.close();  // the outcome is settled by whether the old bytes are back
    return {{mended ? Stored::not_saved : Stored::damaged, why}};
}

}  // namespace

SpanWriteOutcome write_span(const std::string& path, long least_size, long offset, long size,
                            const ExpectedFile* expected,
                            const std::function<void(std::span<std::uint8_t>)>& edit) {
    const host::SaveInProgress saving;
    SpanWriteOutcome written = write_checked(path, least_size, offset, size, expected, edit);
    // A copy made for a write that did not go would only push a good one out; one of a file
    // that may be damaged is the user's way back.
    settle_backup(path, written.result == Stored::saved || written.result == Stored::damaged);
    if (written.result == Stored::damaged) written.backup = backup_made_of(path);
    return written;
}

}  // namespace character
