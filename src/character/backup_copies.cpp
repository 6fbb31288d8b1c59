// Which saves have their copy, how a copy is made so that it is whole or not there, and which
// copies are kept: the same on every system.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <vector>

#include "character/backup.h"
#include "character/save_file_calls.h"
#include "host/backend.h"
#include "host/directory.h"

namespace character {

bool backups_enabled = true;

namespace {

struct Made {
    FileIdentity identity;
    std::string copy;
};
std::map<std::string, Made> made;  // save file -> the file it named and its copy

constexpr std::size_t name_most = 255;  // the longest name most file systems take
constexpr std::size_t stamp_size = 16;  // YYYYmmdd-HHMMSSZ
constexpr std::size_t suffix_most = 4;  // -99 and the dot before the stamp

std::uint64_t hash_of(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return hash;
}

std::string hex_of(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// A name cut to `most` bytes, not inside a UTF-8 character, with a hash of the whole name
// after it so that two long names cut alike stay apart.
std::string fitted(const std::string& name, std::size_t most) {
    if (name.size() <= most) return name;
    std::size_t cut = most - 17;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut) + "~" + hex_of(hash_of(name)).substr(0, 16);
}

std::string folder_part(const std::string& path) {
    const std::size_t separator = path.find_last_of(host::path_separator);
    return separator == std::string::npos ? "." : path.substr(0, separator);
}

std::string name_part(const std::string& path) {
    return path.substr(path.find_last_of(host::path_separator) + 1);
}

// The copies' name for the file: its own, shortened to leave room for the stamp.
std::string copy_name(const std::string& path) {
    return fitted(name_part(path), name_most - stamp_size - suffix_most);
}

std::string utc_stamp(std::time_t time) {
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &time);
#else
    gmtime_r(&time, &utc);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%SZ", &utc);
    return stamp;
}

// NAME.YYYYmmdd-HHMMSSZ, with -2, -3 ... after it when a copy of that second is there already;
// the stamp, or empty when `entry` is no copy of `name`.
std::string stamp_of(const std::string& entry, const std::string& name) {
    if (entry.size() < name.size() + 1 + stamp_size ||
        entry.compare(0, name.size() + 1, name + ".") != 0) {
        return {};
    }
    const std::string stamp = entry.substr(name.size() + 1, stamp_size);
    for (std::size_t i = 0; i + 1 < stamp.size(); ++i) {
        if (i == 8 ? stamp[i] != '-' : (stamp[i] < '0' || stamp[i] > '9')) return {};
    }
    if (stamp.back() != 'Z') return {};
    const std::string rest = entry.substr(name.size() + 1 + stamp_size);
    if (!rest.empty() && (rest[0] != '-' || rest.size() > 3 ||
                          rest.find_first_not_of("0123456789", 1) != std::string::npos)) {
        return {};
    }
    return stamp;
}

std::vector<std::string> copies_in(const std::string& folder, const std::string& name) {
    std::vector<std::string> names, copies;
    save_file_calls.list_folder(folder, names);  // none when it cannot be read
    for (std::string& entry : names) {
        if (!stamp_of(entry, name).empty()) copies.push_back(std::move(entry));
    }
    // The stamps sort by time; a -N suffix sorts after the copy of the same second.
    std::sort(copies.begin(), copies.end(), [&](const std::string& a, const std::string& b) {
        const std::string as = a.substr(name.size() + 1), bs = b.substr(name.size() + 1);
        if (as.substr(0, stamp_size) != bs.substr(0, stamp_size)) return as < bs;
        return as.size() != bs.size() ? as.size() < bs.size() : as < bs;
    });
    return copies;
}

// Drops the oldest copies of `name` past the newest ten, never `kept`, the one just made,
// wherever a clock set back sorts it. A copy that cannot be removed only takes room.
void drop_old_copies(const std::string& folder, const std::string& name, const std::string& kept) {
    std::vector<std::string> copies = copies_in(folder, name);
    std::erase(copies, kept);
    for (std::size_t i = 0; i + backups_kept < copies.size() + 1; ++i) {
        save_file_calls.remove(folder + host::path_separator + copies[i]);
    }
}

// A folder of the user's, private to it: made when missing, made private when it is not.
const char* why_folder_unusable(const std::string& path) {
    const int made_error = save_file_calls.make_folder(path);
    if (made_error != 0 && made_error != EEXIST) return "Its folder cannot be made.";
    const FolderStatus status = save_file_calls.folder_status(path);
    if (status.error != 0 || !status.folder) return "Its folder cannot be made.";
    if (!status.mine) return "Its folder is not yours.";
    if (!status.private_to_owner && save_file_calls.make_private(path) != 0) {
        return "Its folder is not private.";
    }
    return nullptr;
}

// Every folder of `path` from the state folder on.
const char* why_folders_unusable(const std::string& root, const std::string& path) {
    for (std::size_t at = 1; at != std::string::npos;) {
        at = path.find(host::path_separator, at + 1);
        const std::string part = path.substr(0, at);
        if (part.size() < root.size()) {
            // Above the backups folder: only made when missing, as the user's others are.
            const int error = save_file_calls.make_folder(part);
            if (error != 0 && error != EEXIST) return "Its folder cannot be made.";
            continue;
        }
        if (const char* why = why_folder_unusable(part)) return why;
    }
    return nullptr;
}

const char* why_not_written(int error) {
    return error == ENOSPC ? "There is no room for it." : "It could not be written.";
}

int write_all(int fd, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const Moved put = save_file_calls.write(fd, bytes, count);
        if (put.error == EINTR) continue;
        if (put.error != 0) return put.error;
        if (put.count <= 0) return EIO;
        bytes += put.count;
        count -= static_cast<std::size_t>(put.count);
    }
    return 0;
}

int seek_to(int fd, std::int64_t offset, SeekFrom from, std::int64_t& at) {
    for (;;) {
        const Sought sought = save_file_calls.seek(fd, offset, from);
        if (sought.error == EINTR) continue;
        at = sought.position;
        return sought.error;
    }
}

// Copies `size` bytes of `in` into `out`, leaving the holes of a sparse file holes. Empty, or
// why not.
std::string copy_bytes(int in, int out, std::int64_t size) {
    static std::uint8_t buffer[1 << 16];
    std::int64_t data = 0, hole = 0, ignored = 0;
    while (data < size) {
        std::int64_t next = 0;
        int error = seek_to(in, data, SeekFrom::next_data, next);
        if (error == ENXIO) break;  // only a hole is left
        if (error == EINVAL) {
            error = 0;  // the system cannot tell holes: the rest is data
            hole = size;
        } else if (error == 0) {
            data = next;
            error = seek_to(in, data, SeekFrom::next_hole, hole);
        }
        if (error != 0 || seek_to(in, data, SeekFrom::start, ignored) != 0 ||
            seek_to(out, data, SeekFrom::start, ignored) != 0) {
            return "The file could not be read.";
        }
        for (hole = std::min(hole, size); data < hole;) {
            // The run ends soon: the copy is given up, and with it the save.
            if (host::run_ending()) return "The program is ending.";
            const auto want = static_cast<std::size_t>(
                std::min<std::int64_t>(hole - data, static_cast<std::int64_t>(sizeof buffer)));
            const Moved got = save_file_calls.read(in, buffer, want);
            if (got.error == EINTR) continue;
            if (got.error != 0 || got.count == 0) return "The file could not be read.";
            if (const int put = write_all(out, buffer, static_cast<std::size_t>(got.count))) {
                return why_not_written(put);
            }
            data += got.count;
        }
    }
    if (const int error = save_file_calls.resize(out, size)) return why_not_written(error);
    return {};
}

// The copy under a temporary name, synced, then given its final name and the folder synced:
// a copy under a final name is always whole.
std::string make_copy(SaveFile& file, const std::string& folder, const std::string& name,
                      const std::string& target) {
    const FileStatus status = save_file_calls.status(file.borrow_descriptor());
    if (status.error != 0) return "The file could not be read.";
    if (status.size > whole_file_limit) return "It is larger than 64 MiB.";
    // One name for each file's copy in the making, so that the next copy clears it.
    const std::string temporary = folder + host::path_separator + ".copy-" + name;
    save_file_calls.remove(temporary);  // left by a run that was killed while copying
    const Opened out = save_file_calls.create(temporary);
    if (out.fd < 0) return why_not_written(out.error);
    std::string reason = copy_bytes(file.borrow_descriptor(), out.fd, status.size);
    if (reason.empty()) {
        int error = 0;
        do {
            error = save_file_calls.sync(out.fd);
        } while (error == EINTR);
        if (error != 0) reason = why_not_written(error);
    }
    if (save_file_calls.close(out.fd) != 0 && reason.empty()) reason = why_not_written(EIO);
    if (reason.empty() && save_file_calls.rename(temporary, target) != 0) {
        reason = "It could not be written.";
    }
    if (!reason.empty()) {
        save_file_calls.remove(temporary);  // a torn copy is never left
        return reason;
    }
    if (save_file_calls.sync_folder(folder) != 0) {
        // The copy may not outlast a crash: it is not counted as made.
        save_file_calls.remove(target);
        return "It could not be written.";
    }
    return {};
}

// The file naming the folder of saves, written once beside its copies; whether it is there.
bool name_the_source(const std::string& folder, const std::string& source) {
    const std::string path = folder + host::path_separator + backup_source_name;
    const Opened out = save_file_calls.create(path);
    if (out.fd < 0) return out.error == EEXIST;
    const std::string line = source + "\n";
    const int error =
        write_all(out.fd, reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
    if (save_file_calls.close(out.fd) == 0 && error == 0) return true;
    save_file_calls.remove(path);
    return false;
}

}  // namespace

std::string backup_folder_of(const std::string& path) {
    const std::string root = backup_folder();
    if (root.empty()) return {};
    const std::string source = folder_part(path);
    // Readable, and apart from every other folder of the same name.
    const std::string last = fitted(name_part(source), 64);
    return root + host::path_separator + (last.empty() ? "root" : last) + "-" +
           hex_of(hash_of(source));
}

std::string back_up_before_first_save(const std::string& path, SaveFile& file) {
    if (!backups_enabled) return {};
    const auto known = made.find(path);
    if (known != made.end() && known->second.identity == file.identity()) return {};
    const std::string root = backup_folder();
    if (root.empty()) return "No folder to keep it in.";
    const std::string folder = backup_folder_of(path);
    if (const char* why = why_folders_unusable(root, folder)) return why;
    // Copies that cannot say where they came from, or a list that cannot say which names are
    // taken, would be no backups to trust.
    std::vector<std::string> there;
    if (!name_the_source(folder, folder_part(path)) ||
        save_file_calls.list_folder(folder, there) != 0) {
        return "It could not be written.";
    }
    const std::string name = copy_name(path);
    const std::string stamp = utc_stamp(std::time(nullptr));
    for (int attempt = 1; attempt < 100; ++attempt) {
        std::string entry = name + "." + stamp;
        // Appended piece by piece: g++ 12 -O3 -Wrestrict misreads "-" + a temporary.
        if (attempt > 1) entry.append("-").append(std::to_string(attempt));
        if (std::find(there.begin(), there.end(), entry) != there.end()) continue;
        const std::string target = folder + host::path_separator + entry;
        const std::string reason = make_copy(file, folder, name, target);
        if (!reason.empty()) return reason;
        made[path] = {file.identity(), target};
        drop_old_copies(folder, name, entry);
        return {};
    }
    return "It could not be written.";
}

std::string backup_made_of(const std::string& path) {
    const auto found = made.find(path);
    return found == made.end() ? std::string() : found->second.copy;
}

void forget_backups() {
    made.clear();
}

std::vector<BackupCopy> backups_of(const std::string& path) {
    std::vector<BackupCopy> copies;
    const std::string folder = backup_folder_of(path);
    if (folder.empty()) return copies;
    const std::string name = copy_name(path);
    for (const std::string& entry : copies_in(folder, name)) {
        const std::string stamp = stamp_of(entry, name);
        std::tm utc{};
        std::sscanf(stamp.c_str(), "%4d%2d%2d-%2d%2d%2d", &utc.tm_year, &utc.tm_mon, &utc.tm_mday,
                    &utc.tm_hour, &utc.tm_min, &utc.tm_sec);
        utc.tm_year -= 1900;
        utc.tm_mon -= 1;
        BackupCopy copy{folder + host::path_separator + entry, 0, 0};
#ifdef _WIN32
        copy.made = _mkgmtime(&utc);
#else
        copy.made = timegm(&utc);
#endif
        std::error_code error;
        // The path is UTF-8, which a plain std::string is not taken as on Windows.
        const std::filesystem::path file(reinterpret_cast<const char8_t*>(copy.path.c_str()));
        copy.size = static_cast<std::int64_t>(std::filesystem::file_size(file, error));
        if (!error) copies.push_back(std::move(copy));
    }
    return copies;
}

}  // namespace character
