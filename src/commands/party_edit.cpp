// Reading and writing a party for a command, with the words for each way it can go.
#include "commands/party_edit.h"

#include "character/backup.h"
#include "commands/party_write.h"
#include "host/directory.h"

namespace commands {

std::string shown(std::string_view text_as_given) {
    std::string text(text_as_given);
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return text;
}

std::string file_name_of(const std::string& path) {
    return host::last_path_part(path);
}

void complain(CommandIo& io, const std::string& path, const std::string& text) {
    io.err += "fenedit: " + shown(path) + ": " + text + "\n";
}

// `read` is overwritten whatever the outcome, so a caller may use its bytes only when the status
// is done.
int read_save(const std::string& path, character::PartyRead& read, CommandIo& io, Access access) {
    read = character::read_party(path, access == Access::write);
    if (read.failure == character::SaveFailure::none) return done;
    // The same failure means two things: under Access::write the save cannot be updated, which is
    // not_written, while under Access::read it cannot be used at all, which is unusable.
    if (read.failure == character::SaveFailure::not_permitted) {
        if (access == Access::write) {
            complain(io, path, "Not written: " + std::string(character::describe(read.failure)));
            return not_written;
        }
        complain(io, path, "The file may not be read.");
        return unusable;
    }
    // "No longer there" is the sheet's word for a file that went while it was open.
    complain(io, path,
             read.failure == character::SaveFailure::missing ? "No such file."
                                                             : character::describe(read.failure));
    return unusable;
}

// Starts from a copy of the bytes as read and puts in only the rows that differ, so a party
// without changes gives back exactly the same bytes. write_changes relies on that to see that
// there is nothing to write.
character::PartySpan party_bytes(const character::PartyRead& as_read, const Party& party) {
    character::PartySpan bytes = as_read.bytes;
    // Decoded again from the bytes, by the same party_of that row-by-row callers use, so a
    // difference from `party` is a real change and not one of decoding.
    const Party old = party_of(as_read.bytes);
    for (int k = 0; k < character::party_size; ++k) {
        const character::Member& now = party[static_cast<std::size_t>(k)];
        const character::Member& before = old[static_cast<std::size_t>(k)];
        character::MemberSpan span = character::member_span(bytes, k);
        for (int row = 0; row < character::member_rows; ++row) {
            // Rows 0 and 1 are the two names; the numbers start at row 2, so row 3 (sex) is
            // fields[1]. The name arrays are compared whole, including what follows a NUL.
            const bool same = row == 0   ? now.nickname == before.nickname
                              : row == 1 ? now.real_name == before.real_name
                                         : now.fields[static_cast<std::size_t>(row - 2)] ==
                                               before.fields[static_cast<std::size_t>(row - 2)];
            if (!same) character::put_row(span, now, row);
        }
        character::put_member_span(bytes, k, span);
    }
    return bytes;
}

// Turns each outcome of the write into one status and at most one message. `changed` is kept apart
// from `not_written` so that a caller can tell a save that moved on from a write that failed.
int write_changes(const std::string& path, const character::PartyRead& as_read, const Party& party,
                  CommandIo& io) {
    const character::PartySpan wanted = party_bytes(as_read, party);
    if (wanted == as_read.bytes) return done;  // nothing to change, so nothing is written
    const character::StoreOutcome written = write_party(path, as_read, wanted);
    using character::Stored;
    switch (written.result) {
        case Stored::saved:
            return done;
        case Stored::changed:
            complain(io, path,
                     "The file was changed by another program while this ran; nothing was "
                     "written.");
            return changed;
        case Stored::no_backup:
            complain(io, path,
                     "Not written: no backup could be made: " + written.reason +
                         " Use --no-backup to write without one.");
            return not_written;
        case Stored::not_saved:
            // A file gone since it was read has changed, like one put in its place.
            if (written.failure == character::SaveFailure::missing) {
                complain(io, path,
                         "The file was changed by another program while this ran; nothing was "
                         "written. It is gone.");
                return changed;
            }
            complain(io, path,
                     std::string("Not written: ") + character::describe(written.failure) +
                         " The file is as it was.");
            return not_written;
        // Unlike not_saved, this outcome cannot promise that the file is as it was, so the message
        // says where the backup is, if there is one. Its path goes through shown() because it too
        // reaches the terminal.
        case Stored::damaged:
            complain(io, path,
                     std::string("Not written: ") + character::describe(written.failure) +
                         " The file may be damaged. " +
                         (written.backup.empty() ? "There is no backup of it."
                                                 : "Its backup is " + shown(written.backup)));
            return not_written;
    }
    // Every case above returns, so this is reached only by a value the switch does not name.
    return not_written;
}

}  // namespace commands
