// Listing a save file's backups, and restoring one of them over the whole file.
#include "commands/backup_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "character/backup.h"
#include "character/party.h"
#include "character/save_file_calls.h"
#include "character/whole_file.h"
#include "commands/party_edit.h"
#include "host/utc_time.h"

namespace commands {
namespace {

using character::save_file_calls;

// Says why and hands back the status in one call, so that a caller can return it directly. Both
// the check before the backup and the last look before the rename end here.
int changed_meanwhile(CommandIo& io, const std::string& path) {
    complain(io, path,
             "The file was changed by another program while this ran; nothing was written.");
    return changed;
}

// A descriptor closed when it goes.
struct Closed {
    // Negative when there is nothing to close.
    int fd;
    ~Closed() {
        if (fd >= 0) save_file_calls.close(fd);  // only read from
    }
};

// The backup to restore opened, and its size; or the status, having said why not.
int open_backup(const CommandLine& line, CommandIo& io, std::string& backup,
                character::Opened& opened, std::int64_t& size) {
    const std::string& path = line.operands[0];
    // A second operand names the backup file itself, and the list of backups is then not read.
    if (line.operands.size() > 1) {
        backup = line.operands[1];
        opened = save_file_calls.open_in_folder(backup, false);
    } else {
        const character::BackupCopies listed = character::backups_of(path);
        int status = done;
        // The pointer leads into `listed`, so the path is copied out and the file opened while
        // that list still lives. No backup at all gives `refused` here.
        const character::BackupCopy* newest = newest_backup(path, listed, io, refused, status);
        if (newest == nullptr) return status;
        backup = newest->path;
        opened = character::open_backup(*newest);
    }
    if (opened.fd < 0) {
        const character::SaveFailure failure = character::failure_of_error(opened.error);
        complain(io, backup,
                 failure == character::SaveFailure::missing       ? "No such file."
                 : failure == character::SaveFailure::read_failed ? std::strerror(opened.error)
                                                                  : character::describe(failure));
        return unusable;
    }
    const character::FileStatus status = save_file_calls.status(opened.fd);
    // The first test that holds gives the reason. The status error comes first because the other
    // fields mean nothing without a status. A size equal to either limit passes.
    const char* why = status.error != 0 ? character::describe(character::SaveFailure::read_failed)
                      : !status.regular ? character::describe(character::SaveFailure::not_regular)
                      : status.size > character::whole_file_limit ? "It is larger than 64 MiB."
                      : status.size < character::least_save_size
                          ? character::describe(character::SaveFailure::too_short)
                          : nullptr;
    if (why != nullptr) {
        complain(io, backup, why);
        return unusable;
    }
    // The size comes from the descriptor that is later copied, so a file put under the same name
    // meanwhile cannot make the two disagree.
    size = status.size;
    return done;
}

// The file checked as read, and its copy made, through one opening; the status.
int check_and_back_up(const std::string& path, const character::PartyRead& read,
                      character::FileIdentity& checked, CommandIo& io) {
    character::SaveFile file(path, character::least_save_size);
    character::FileState now{};
    // The state must equal the one `read_save` took, so that the copy made below is of the file
    // this run has read. A state that cannot be read gives `unusable`, one that differs gives
    // `changed`.
    if (!file.state(now) || now != read.state) {
        const bool unreadable = file.failure() != character::SaveFailure::none;
        file.close();  // only read from
        if (unreadable) {
            complain(io, path, character::describe(character::SaveFailure::read_failed));
            return unusable;
        }
        return changed_meanwhile(io, path);
    }
    // An empty reason means success; with any other the restore stops here, before the file is
    // replaced.
    if (const std::string reason = character::back_up_before_first_save(path, file);
        !reason.empty()) {
        file.close();  // only read from
        complain(io, path,
                 "Not restored: no backup could be made: " + reason +
                     " Use --no-backup to restore without one.");
        return not_written;
    }
    // Looked at a second time because another program may have written while the copy was being
    // made. The identity is taken while the file is still open, and `replace_whole_file` compares
    // it with what the path then leads to.
    const bool same = file.unchanged_at(path, read.state);
    checked = file.identity();
    file.close();  // only read from
    return same ? done : changed_meanwhile(io, path);
}

}  // namespace

// The list runs from oldest to newest, so the last copy is the one wanted. The result points into
// `listed`, which must outlive it, and `status` is set only when the result is nullptr. A copy
// that was found is used even when `listed.why` tells of trouble with others.
const character::BackupCopy* newest_backup(const std::string& path,
                                           const character::BackupCopies& listed, CommandIo& io,
                                           int none, int& status) {
    if (!listed.copies.empty()) return &listed.copies.back();
    complain(io, path,
             listed.why.empty()
                 ? "There is no backup of it in " + shown(character::backup_folder_of(path))
                 : "Its backups cannot be read: " + listed.why);
    status = listed.why.empty() ? none : not_written;
    return nullptr;
}

// Copies that could be read are printed even when others could not, and the status then tells of
// the gap. With no copies and no trouble, nothing is printed and the status is `done`.
int list_backups(const CommandLine& line, CommandIo& io) {
    character::BackupCopies listed = character::backups_of(line.operands[0]);
    std::reverse(listed.copies.begin(), listed.copies.end());  // newest first
    for (const character::BackupCopy& copy : listed.copies) {
        std::tm utc{};
        host::utc_of(copy.made, utc);
        char time[32];
        // A time with a four-digit year takes 20 characters and the ending zero, well within the
        // 32.
        std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &utc);
        io.out +=
            std::string(time) + "\t" + std::to_string(copy.size) + "\t" + shown(copy.path) + "\n";
    }
    if (listed.why.empty()) return done;
    complain(io, line.operands[0], "Its backups cannot all be read: " + listed.why);
    return not_written;
}

// The backup is opened before `check_and_back_up` runs, since that may add a copy of the present
// file, which would then be the newest and be restored over itself. Each step returns `done`,
// which must be zero, to let the next one run.
int restore(const CommandLine& line, CommandIo& io) {
    const std::string& path = line.operands[0];
    character::PartyRead read;
    if (const int status = read_save(path, read, io, Access::write)) return status;
    std::string backup;
    character::Opened opened;
    std::int64_t size = 0;
    if (const int status = open_backup(line, io, backup, opened, size)) return status;
    // Held to the end of the function, because `replace_whole_file` reads the bytes through this
    // descriptor; every return from here on closes it.
    const Closed held{opened.fd};
    character::FileIdentity checked{};
    if (const int status = check_and_back_up(path, read, checked, io)) {
        // Each way out after `check_and_back_up` settles the backup once, here with false since
        // nothing was replaced.
        character::settle_backup(path, false);
        return status;
    }
    const character::Replacing replaced =
        character::replace_whole_file(path, checked, opened.fd, size);
    // `unsynced` counts as replaced: the rename has already happened, and the new file stands
    // under the name.
    character::settle_backup(path, replaced.outcome == character::Replaced::done ||
                                       replaced.outcome == character::Replaced::unsynced);
    // A failed copy of the bytes brings its own words, while its error is only a general EIO;
    // other failures have just the error number.
    const std::string why =
        replaced.reason.empty() ? std::strerror(replaced.error) : replaced.reason;
    switch (replaced.outcome) {
        case character::Replaced::done:
            return done;
        case character::Replaced::changed:
            return changed_meanwhile(io, path);
        case character::Replaced::unsynced:
            complain(io, path,
                     "Restored, but its folder could not be synced (" + why +
                         "): the restore may not survive a crash.");
            return not_written;
        case character::Replaced::failed:
            // The other outcomes have returned by now, so the message below is for `failed` alone.
            break;
    }
    complain(io, path, "Not restored (" + why + "): the file is as it was.");
    return not_written;
}

}  // namespace commands
