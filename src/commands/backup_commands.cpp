// Listing a save file's backups, and restoring one of them over the whole file.
#include "commands/backup_commands.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "character/backup.h"
#include "character/party.h"
#include "character/save_file_system.h"
#include "commands/backup_list.h"
#include "commands/party_edit.h"
#include "commands/replace_file.h"

namespace commands {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::filesystem::path path_of(const std::string& utf8) {
    return std::filesystem::path(reinterpret_cast<const char8_t*>(utf8.c_str()));
}

// A regular file's bytes, or why they cannot be had.
std::string read_whole(const std::string& path, Bytes& bytes) {
    std::error_code error;
    const auto status = std::filesystem::status(path_of(path), error);
    if (error) return error.message();
    if (!std::filesystem::is_regular_file(status))
        return character::describe(character::SaveFailure::not_regular);
    std::ifstream in(path_of(path), std::ios::binary);
    if (!in) return character::describe(character::SaveFailure::read_failed);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return character::describe(character::SaveFailure::read_failed);
    return {};
}

}  // namespace

int list_backups(const CommandLine& line, CommandIo& io) {
    for (const BackupCopy& copy : backups_of(line.operands[0])) {
        io.out += copy.time + "\t" + std::to_string(copy.size) + "\t" + shown(copy.path) + "\n";
    }
    return done;
}

int restore(const CommandLine& line, CommandIo& io) {
    const std::string& path = line.operands[0];
    character::PartyRead read;
    if (const int status = read_save(path, read, io)) return status;
    // A link inside the folder stays a link: its file is the one replaced.
    const std::string target = character::save_system::name_to_open(path).file;
    Bytes before;
    if (const std::string why = read_whole(target, before); !why.empty()) {
        complain(io, path, why);
        return unusable;
    }
    std::string backup;
    if (line.operands.size() > 1) {
        backup = line.operands[1];
    } else {
        const std::vector<BackupCopy> copies = backups_of(path);
        if (copies.empty()) {
            complain(io, path, "There is no backup of it in " + shown(character::backup_folder()));
            return refused;
        }
        backup = copies.front().path;
    }
    Bytes bytes;
    if (const std::string why = read_whole(backup, bytes); !why.empty()) {
        complain(io, backup, why);
        return unusable;
    }
    if (bytes.size() < static_cast<std::size_t>(character::least_save_size)) {
        complain(io, backup, character::describe(character::SaveFailure::too_short));
        return unusable;
    }
    if (const std::string reason = character::back_up_before_first_save(path); !reason.empty()) {
        complain(io, path,
                 "Not restored: no backup could be made: " + reason +
                     " Use --no-backup to restore without one.");
        return not_written;
    }
    Bytes now;
    const character::PartyRead again = character::read_party(path);
    if (!read_whole(target, now).empty() || now != before || again.identity != read.identity) {
        complain(io, path,
                 "The file was changed by another program while this ran; nothing was written.");
        return changed;
    }
    const Replaced replaced = replace_file(target, bytes);
    if (replaced.error == 0) return done;
    const std::string why = std::strerror(replaced.error);
    complain(io, path,
             replaced.renamed ? "Restored, but its folder could not be synced (" + why +
                                    "): the restore may not survive a crash."
                              : "Not restored (" + why + "): the file is as it was.");
    return not_written;
}

}  // namespace commands
