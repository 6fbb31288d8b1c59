#include "character/whole_file.h"

#include <cerrno>
#include <random>
#include <vector>

#include "character/backup.h"
#include "character/save_file_calls.h"
#include "host/save_in_progress.h"

namespace character {
namespace {

// The temporaries' names begin with this, so that the next run in the folder knows them.
constexpr std::string_view temporary_prefix = ".fenedit-restore-";
// The one name an earlier Windows build used, beside the file it was replacing.
constexpr std::string_view old_temporary_suffix = ".fenedit-new";

// Temporaries no run holds any longer: a run that was killed left them.
void remove_leftovers(int folder, const std::string& name) {
    std::vector<std::string> names;
    if (save_file_calls.list_folder(folder, names) != 0) return;  // they only take room
    for (const std::string& entry : names) {
        if (entry == name + std::string(old_temporary_suffix)) {
            save_file_calls.remove_at(folder, entry);
            continue;
        }
        if (!entry.starts_with(temporary_prefix)) continue;
        const Opened opened = save_file_calls.open_at(folder, entry);
        if (opened.fd < 0) continue;
        if (save_file_calls.hold(opened.fd)) save_file_calls.remove_at(folder, entry);
        save_file_calls.close(opened.fd);  // only looked at
    }
}

// A new temporary file in `folder` like `like`, held by this run; its name in `temporary`.
Opened make_temporary(int folder, const FileStatus& like, std::string& temporary) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device seed;
    std::minstd_rand pick(seed());
    Opened out{-1, EEXIST};
    for (int attempt = 0; attempt < 100 && out.error == EEXIST; ++attempt) {
        temporary = temporary_prefix;
        for (int i = 0; i < 8; ++i) temporary += digits[pick() % (sizeof digits - 1)];
        out = save_file_calls.create_at(folder, temporary, &like);
    }
    if (out.fd >= 0) save_file_calls.hold(out.fd);
    return out;
}

Replacing fill_and_rename(const Located& located, const FileStatus& status, int from,
                          std::int64_t size) {
    std::string temporary;
    const Opened out = make_temporary(located.folder, status, temporary);
    if (out.fd < 0) return {Replaced::failed, out.error};
    Replacing result{Replaced::done};
    result.reason = copy_file_bytes(from, out.fd, size);
    if (!result.reason.empty()) result.error = EIO;
    if (result.error == 0) result.error = sync_of(out.fd);
    if (save_file_calls.close(out.fd) != 0 && result.error == 0) result.error = EIO;
    if (result.error == 0) {
        // The last look: the name still leads to the file checked, and to no link.
        const FileStatus now = save_file_calls.status_at(located.folder, located.name);
        if (now.error != 0 || now.link || !now.regular || now.identity != status.identity) {
            result.outcome = Replaced::changed;
        } else {
            result.error = save_file_calls.rename_at(located.folder, temporary, located.name);
        }
    }
    if (result.error != 0 || result.outcome != Replaced::done) {
        if (result.outcome == Replaced::done) result.outcome = Replaced::failed;
        save_file_calls.remove_at(located.folder, temporary);  // the file itself is untouched
        return result;
    }
    if (const int error = save_file_calls.sync_folder(located.folder)) {
        return {Replaced::unsynced, error};
    }
    return result;
}

}  // namespace

Replacing replace_whole_file(const std::string& path, const FileIdentity& checked, int from,
                             std::int64_t size) {
    const host::SaveInProgress under_way;
    const Located located = save_file_calls.locate_in_folder(path);
    if (located.fd < 0) return {Replaced::failed, located.error};
    const FileStatus status = save_file_calls.status(located.fd);
    save_file_calls.close(located.fd);  // only looked at
    Replacing result{Replaced::changed};
    if (status.error != 0) {
        result = {Replaced::failed, status.error};
    } else if (status.identity == checked) {
        remove_leftovers(located.folder, located.name);
        result = fill_and_rename(located, status, from, size);
    }
    save_file_calls.close(located.folder);  // a folder, only read
    return result;
}

}  // namespace character
