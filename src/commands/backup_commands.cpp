// Listing a save file's backups, and restoring one of them over the whole file.
#include "commands/backup_commands.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "character/backup.h"
#include "character/party.h"
#include "commands/party_edit.h"
#include "commands/replace_file.h"

namespace commands {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The char8_t pointer makes the path read the name as UTF-8; a plain char pointer would be read in
// the system's code page on Windows.
std::filesystem::path path_of(const std::string& utf8) {
    return std::filesystem::path(reinterpret_cast<const char8_t*>(utf8.c_str()));
}

// A regular file's bytes, or why they cannot be had.
std::string read_whole(const std::string& path, Bytes& bytes) {
    std::error_code error;
    const auto status = std::filesystem::status(path_of(path), error);
    if (error) return error.message();
    // Refuses folders, pipes and devices before the open, which could block on a pipe.
    if (!std::filesystem::is_regular_file(status))
        return character::describe(character::SaveFailure::not_regular);
    // Binary mode keeps Windows from translating line ends, which would alter the bytes.
    std::ifstream in(path_of(path), std::ios::binary);
    if (!in) return character::describe(character::SaveFailure::read_failed);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return character::describe(character::SaveFailure::read_failed);
    return {};
}

// Both callers come before replace_file, so the save still has the other program's contents, as
// the message says.
int changed_meanwhile(CommandIo& io, const std::string& path) {
    complain(io, path,
             "The file was changed by another program while this ran; nothing was written.");
    return changed;
}

}  // namespace

int list_backups(const CommandLine& line, CommandIo& io) {
    std::vector<character::BackupCopy> copies = character::backups_of(line.operands[0]);
    // backups_of is taken to give the oldest first, which restore also counts on when it picks the
    // last one.
    std::reverse(copies.begin(), copies.end());  // newest first
    for (const character::BackupCopy& copy : copies) {
        std::tm utc{};
#ifdef _WIN32
        gmtime_s(&utc, &copy.made);
#else
        gmtime_r(&copy.made, &utc);
#endif
        char time[32];
        // The trailing Z marks UTC, matching the conversion above. The text takes 20 characters
        // and a terminator, well within the 32.
        std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &utc);
        io.out +=
            std::string(time) + "\t" + std::to_string(copy.size) + "\t" + shown(copy.path) + "\n";
    }
    return done;
}

// Replaces the whole save with a backup's bytes. Everything that can be refused is settled first:
// the save is read, its real path found, and the backup chosen, loaded and checked. Then the save
// is compared with that first read, copied, compared again and replaced. Each early return leaves
// the save as it was.
int restore(const CommandLine& line, CommandIo& io) {
    const std::string& path = line.operands[0];
    character::PartyRead read;
    if (const int status = read_save(path, read, io)) return status;
    // A link inside the folder stays a link: its file is the one replaced.
    std::error_code unresolved;
    const std::filesystem::path real = std::filesystem::canonical(path_of(path), unresolved);
    if (unresolved) {
        complain(io, path, unresolved.message());
        return unusable;
    }
    // u8string holds char8_t, so the bytes are copied one by one into a plain string that is still
    // UTF-8.
    const std::u8string real_name = real.u8string();
    const std::string target(real_name.begin(), real_name.end());
    std::string backup;
    // A second operand names the backup to use; without one the newest is taken.
    if (line.operands.size() > 1) {
        backup = line.operands[1];
    } else {
        const std::vector<character::BackupCopy> copies = character::backups_of(path);
        if (copies.empty()) {
            complain(io, path,
                     "There is no backup of it in " + shown(character::backup_folder_of(path)));
            return refused;
        }
        backup = copies.back().path;  // the newest
    }
    Bytes bytes;
    // The backup is held in memory before the save is opened for its last look, so an unreadable
    // one ends the run early.
    if (const std::string why = read_whole(backup, bytes); !why.empty()) {
        complain(io, backup, why);
        return unusable;
    }
    // Only a lower bound is checked here: a backup shorter than the smallest save is refused, and
    // a longer one goes in whole.
    if (bytes.size() < static_cast<std::size_t>(character::least_save_size)) {
        complain(io, backup, character::describe(character::SaveFailure::too_short));
        return unusable;
    }
    // The file is copied, and looked at a last time, through one opening of it.
    character::SaveFile file(path, character::least_save_size);
    character::FileState now{};
    if (!file.state(now) || now != read.state) {
        // Tells a state that could not be read from one that differs, and asks before close, while
        // the file is still open.
        const bool unreadable = file.failure() != character::SaveFailure::none;
        file.close();  // only read from
        if (unreadable) {
            complain(io, path, character::describe(character::SaveFailure::read_failed));
            return unusable;
        }
        return changed_meanwhile(io, path);
    }
    if (const std::string reason = character::back_up_before_first_save(path, file);
        !reason.empty()) {
        file.close();  // only read from
        complain(io, path,
                 "Not restored: no backup could be made: " + reason +
                     " Use --no-backup to restore without one.");
        return not_written;
    }
    // Looked at again because another program may have written to the save, or put a new file
    // under its name, while the copy was made.
    const bool same = file.still(path, read.state);
    // Closed before the replacement, since Windows can refuse to rename over an open file.
    file.close();  // only read from
    if (!same) return changed_meanwhile(io, path);
    const Replaced replaced = replace_file(target, bytes);
    if (replaced.error == 0) return done;
    const std::string why = std::strerror(replaced.error);
    // An error after the rename means the new bytes are already in place and only the folder's
    // sync failed, so the message must not say the file is as it was.
    complain(io, path,
             replaced.renamed ? "Restored, but its folder could not be synced (" + why +
                                    "): the restore may not survive a crash."
                              : "Not restored (" + why + "): the file is as it was.");
    return not_written;
}

}  // namespace commands
