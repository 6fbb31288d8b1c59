// The other party of a diff is read only, as the save is: a save or any file named, the newest
// backup through the backups' own opening, or what standard input holds applied to the save.
#include "commands/diff_command.h"

#include <cerrno>
#include <cstring>

#include "character/backup.h"
#include "character/party.h"
#include "character/save_file_calls.h"
#include "commands/backup_commands.h"
#include "commands/party_diff.h"
#include "commands/party_edit.h"
#include "commands/patch_input.h"

namespace commands {
namespace {

using character::save_file_calls;

// The party's bytes of the backup open as `fd`; empty, or why not.
const char* read_party_of(int fd, character::PartySpan& bytes) {
    const character::FileStatus status = save_file_calls.status(fd);
    if (status.error != 0) return character::describe(character::SaveFailure::read_failed);
    if (!status.regular) return character::describe(character::SaveFailure::not_regular);
    if (status.size < character::least_save_size) {
        return character::describe(character::SaveFailure::too_short);
    }
    character::Sought sought;
    do {
        sought = save_file_calls.seek(fd, character::party_first_byte, character::SeekFrom::start);
    } while (sought.error == EINTR);
    std::size_t done = 0;
    while (sought.error == 0 && done < bytes.size()) {
        const character::Moved got =
            save_file_calls.read(fd, bytes.data() + done, bytes.size() - done);
        if (got.error == EINTR) continue;
        if (got.error != 0 || got.count <= 0) break;
        done += static_cast<std::size_t>(got.count);
    }
    if (done < bytes.size()) return character::describe(character::SaveFailure::read_failed);
    return nullptr;
}

// The newest backup of `path`, or the status having said why there is none.
int newest_backup(const std::string& path, Party& party, CommandIo& io) {
    const character::BackupCopies listed = character::backups_of(path);
    int status = done;
    const character::BackupCopy* found = newest_backup(path, listed, io, unusable, status);
    if (found == nullptr) return unusable;  // 1 would say the two differ
    const character::BackupCopy& newest = *found;
    const character::Opened opened = character::open_backup(newest);
    if (opened.fd < 0) {
        complain(io, newest.path, std::strerror(opened.error));
        return unusable;
    }
    character::PartySpan bytes{};
    const char* why = read_party_of(opened.fd, bytes);
    save_file_calls.close(opened.fd);  // only read from
    if (why != nullptr) {
        complain(io, newest.path, why);
        return unusable;
    }
    party = party_of(bytes);
    return done;
}

// `party` with the dump or patch on standard input applied, or the status having said why not.
int from_input(Party& party, CommandIo& io) {
    std::string why;
    std::optional<std::string> text = read_patch(io.input, why);
    std::optional<Json> patch;
    if (text) patch = parse_patch(*text, why);
    if (!patch) {
        io.err += "fenedit: standard input: " + why + "\n";
        return unusable;
    }
    const std::vector<std::string> refusals = apply_patch(party, *patch);
    for (const std::string& refusal : refusals)
        io.err += "fenedit: standard input: " + refusal + "\n";
    return refusals.empty() ? done : unusable;
}

}  // namespace

int print_difference(const Party& from, const Party& to, bool json, CommandIo& io) {
    if (json) {
        const Json patch = difference_patch(from, to);
        io.out += patch.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
        return patch.empty() ? done : refused;
    }
    const std::vector<std::string> lines = difference_lines(from, to);
    for (const std::string& text : lines) io.out += text + "\n";
    return lines.empty() ? done : refused;
}

int diff(const CommandLine& line, CommandIo& io) {
    const std::string& path = line.operands[0];
    character::PartyRead read;
    if (const int status = read_save(path, read, io, Access::read)) return status;
    const Party party = party_of(read.bytes);
    Party other = party;
    if (line.operands.size() < 2) {
        if (const int status = newest_backup(path, other, io)) return status;
    } else if (line.operands[1] == "-") {
        if (const int status = from_input(other, io)) return status;
    } else {
        character::PartyRead other_read;
        if (const int status = read_save(line.operands[1], other_read, io, Access::read)) {
            return status;
        }
        other = party_of(other_read.bytes);
    }
    return print_difference(party, other, line.json, io);
}

}  // namespace commands
