// Which saves have their copy, how a copy is made so that it is whole or not there, and which
// copies are kept: the same on every system. The state folder's parts are reached only through
// descriptors opened without following a link.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "character/backup.h"
#include "character/backup_state.h"
#include "character/fnv1a.h"
#include "character/save_file_calls.h"
#include "host/backend.h"
#include "host/directory.h"
#include "host/utc_time.h"

namespace character {

BackupState backup_state;
bool& backups_enabled = backup_state.enabled;

namespace {

constexpr std::size_t name_most = 255;  // the longest name most file systems take
constexpr std::size_t stamp_size = 16;  // YYYYmmdd-HHMMSSZ
constexpr std::size_t order_most = 6;   // digits of the -N after a stamp
constexpr std::size_t source_most = 1 << 15;
// A folder of the state folder's that is not there yet: no copies, which is no failure.
constexpr const char* none_there = "There is no backup of it.";

std::uint64_t hash_of(const std::string& text) {
    std::uint64_t hash = fnv1a_start;
    hash_into(hash, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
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

std::string name_part(const std::string& path) {
    return host::last_path_part(path);
}

// The copies' name for the file: its own, shortened to leave room for the stamp.
std::string copy_name(const std::string& path) {
    return fitted(name_part(path), name_most - stamp_size - order_most - 2);
}

// The folder of copies for the real folder of saves `real`.
std::string folder_name(const std::string& real) {
    // Readable, and apart from every other folder of the same name.
    const std::string last = fitted(name_part(real), 64);
    return (last.empty() ? "root" : last) + "-" + hex_of(hash_of(real));
}

std::string utc_stamp(std::time_t time) {
    std::tm utc{};
    host::utc_of(time, utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%SZ", &utc);
    return stamp;
}

// Where a copy sorts: its stamp, then its order within that second (1 for none).
struct Stamp {
    std::string stamp;
    unsigned long order = 1;
    friend auto operator<=>(const Stamp&, const Stamp&) = default;
};

// NAME.YYYYmmdd-HHMMSSZ, with -2, -3 ... after it for the later copies of that second; nothing
// when `entry` is no copy of `name`.
std::optional<Stamp> stamp_of(const std::string& entry, const std::string& name) {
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
    if (rest.empty()) return Stamp{stamp, 1};
    if (rest[0] != '-' || rest.size() < 2 || rest.size() > order_most + 1 || rest[1] == '0' ||
        rest.find_first_not_of("0123456789", 1) != std::string::npos) {
        return {};
    }
    return Stamp{stamp, std::stoul(rest.substr(1))};
}

std::string entry_of(const std::string& name, const Stamp& stamp) {
    std::string entry = name + "." + stamp.stamp;
    // Appended piece by piece: g++ 12 -O3 -Wrestrict misreads "-" + a temporary.
    if (stamp.order > 1) entry.append("-").append(std::to_string(stamp.order));
    return entry;
}

// A descriptor closed when it goes.
class Held {
  public:
    Held() = default;
    explicit Held(int fd) : fd_(fd) {}
    Held(Held&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Held& operator=(Held&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Held() {
        if (fd_ >= 0) save_file_calls.close(fd_);  // a folder or a file only read
    }
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

// The copies of `name` in a folder, oldest first; a listing that fails lists none.
std::vector<std::pair<Stamp, std::string>> copies_in(int folder, const std::string& name,
                                                     int* error = nullptr) {
    std::vector<std::string> names;
    const int failed = save_file_calls.list_folder(folder, names);
    if (error != nullptr) *error = failed;
    std::vector<std::pair<Stamp, std::string>> copies;
    for (std::string& entry : names) {
        if (const auto stamp = stamp_of(entry, name)) copies.emplace_back(*stamp, std::move(entry));
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

// Drops the oldest copies of `name` past the newest ten, never `kept`, the one just made,
// wherever a clock set back sorts it. A copy that cannot be removed only takes room.
void drop_old_copies(int folder, const std::string& name, const std::string& kept) {
    std::vector<std::pair<Stamp, std::string>> copies = copies_in(folder, name);
    std::erase_if(copies, [&](const auto& copy) { return copy.second == kept; });
    for (std::size_t i = 0; i + backups_kept < copies.size() + 1; ++i) {
        save_file_calls.remove_at(folder, copies[i].second);
    }
}

// A folder of the state folder's, opened (made first when missing and `make`) without
// following a link, the user's own and private to it; or why not.
const char* why_unusable(int parent, const std::string& name, bool make, Held& folder) {
    const Opened opened = save_file_calls.open_folder_at(parent, name, make);
    if (opened.fd < 0) {
        if (opened.error == ENOENT && !make) return none_there;
        const FileStatus there = opened.error == ENOTDIR || opened.error == ELOOP
                                     ? save_file_calls.status_at(parent, name)
                                     : FileStatus{.error = opened.error};
        if (there.error == 0 && there.link) return "Its folder is a link, which is not followed.";
        return make ? "Its folder cannot be made." : "Its folder cannot be read.";
    }
    folder = Held(opened.fd);
    const FolderStatus status = save_file_calls.folder_status(opened.fd);
    if (status.error != 0 || !status.folder) return "Its folder cannot be read.";
    if (!status.mine) return "Its folder is not yours.";
    if (make && !status.private_to_owner && save_file_calls.make_private(opened.fd) != 0) {
        return "Its folder is not private.";
    }
    return nullptr;
}

// The state folder: made part by part when missing, as the user's other folders are, and
// followed, since it is the user's to put where they like.
const char* open_state(const std::string& root, bool make, Held& state) {
    const std::string tail =
        std::string(1, host::path_separator) + "fenedit" + host::path_separator + "backups";
    const std::string path = root.substr(0, root.size() - tail.size());
    if (make) {
        for (std::size_t at = 1; at != std::string::npos;) {
            at = path.find(host::path_separator, at + 1);
            save_file_calls.make_folder(path.substr(0, at));  // the open below tells
        }
    }
    const Opened opened = save_file_calls.open_folder(path);
    if (opened.fd < 0) {
        if (opened.error == ENOENT && !make) return none_there;
        return make ? "Its folder cannot be made." : "Its folder cannot be read.";
    }
    state = Held(opened.fd);
    return nullptr;
}

// fenedit/backups in the state folder.
const char* open_backups(bool make, Held& backups) {
    const std::string root = backup_folder();
    if (root.empty()) return "No folder to keep it in.";
    Held state, own;
    if (const char* why = open_state(root, make, state)) return why;
    if (const char* why = why_unusable(state.fd(), "fenedit", make, own)) return why;
    return why_unusable(own.fd(), "backups", make, backups);
}

// The folder of copies `name` in the backups folder.
const char* open_copies(const std::string& name, bool make, Held& copies) {
    Held backups;
    if (const char* why = open_backups(make, backups)) return why;
    return why_unusable(backups.fd(), name, make, copies);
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

// The copy under a temporary name, synced, then given its final name and the folder synced:
// a copy under a final name is always whole.
std::string make_copy(SaveFile& file, int folder, const std::string& name,
                      const std::string& target) {
    const FileStatus status = save_file_calls.status(file.borrow_descriptor());
    if (status.error != 0) return "The file could not be read.";
    if (status.size > whole_file_limit) return "It is larger than 64 MiB.";
    // One name for each file's copy in the making, so that the next copy clears it.
    const std::string temporary = ".copy-" + name;
    save_file_calls.remove_at(folder, temporary);  // left by a run that was killed while copying
    const Opened out = save_file_calls.create_at(folder, temporary, nullptr);
    if (out.fd < 0) return why_not_written(out.error);
    std::string reason = copy_file_bytes(file.borrow_descriptor(), out.fd, status.size);
    if (reason.empty()) {
        if (const int error = sync_of(out.fd)) reason = why_not_written(error);
    }
    if (save_file_calls.close(out.fd) != 0 && reason.empty()) reason = why_not_written(EIO);
    if (reason.empty() && save_file_calls.rename_at(folder, temporary, target) != 0) {
        reason = "It could not be written.";
    }
    if (!reason.empty()) {
        save_file_calls.remove_at(folder, temporary);  // a torn copy is never left
        return reason;
    }
    if (save_file_calls.sync_folder(folder) != 0) {
        // The copy may not outlast a crash: it is not counted as made.
        save_file_calls.remove_at(folder, target);
        return "It could not be written.";
    }
    return {};
}

// The file naming the folder of saves, written once beside its copies; whether it is there.
bool name_the_source(int folder, const std::string& source) {
    const Opened out = save_file_calls.create_at(folder, backup_source_name, nullptr);
    if (out.fd < 0) return out.error == EEXIST;
    const std::string line = source + "\n";
    const int error =
        write_all(out.fd, reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
    if (save_file_calls.close(out.fd) == 0 && error == 0) return true;
    save_file_calls.remove_at(folder, backup_source_name);
    return false;
}

// The folder of saves a folder of copies names in its `source`, or empty (none, or one that
// says nothing); an error when it cannot be read.
int source_of(int folder, std::string& source) {
    const Opened in = save_file_calls.open_at(folder, backup_source_name);
    if (in.fd < 0) return in.error == ENOENT ? 0 : in.error;
    const Held held(in.fd);
    std::string text(source_most, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const Moved read = save_file_calls.read(
            in.fd, reinterpret_cast<std::uint8_t*>(text.data()) + got, text.size() - got);
        if (read.error == EINTR) continue;
        if (read.error != 0) return read.error;
        if (read.count == 0) break;
        got += static_cast<std::size_t>(read.count);
    }
    text.resize(got);
    if (text.empty() || text.back() != '\n') return 0;  // cut short, or too long to be one
    text.pop_back();
    source = std::move(text);
    return 0;
}

// Whether `entry` is named as a folder of copies is: NAME-HASH, 16 hex digits.
bool copies_folder_name(const std::string& entry) {
    return entry.size() > 17 && entry[entry.size() - 17] == '-' &&
           entry.find_first_not_of("0123456789abcdef", entry.size() - 16) == std::string::npos;
}

// The copies of `name` in the folder of copies `folder`, onto `into`.
int list_copies(int backups, const std::string& folder, const std::string& name,
                std::vector<BackupCopy>& into) {
    Held copies;
    if (const char* why = why_unusable(backups, folder, false, copies)) {
        return why == none_there ? 0 : EACCES;
    }
    int error = 0;
    for (const auto& [stamp, entry] : copies_in(copies.fd(), name, &error)) {
        const FileStatus status = save_file_calls.status_at(copies.fd(), entry);
        if (status.error != 0) error = status.error;
        if (status.error != 0 || !status.regular) continue;
        std::tm utc{};
        std::sscanf(stamp.stamp.c_str(), "%4d%2d%2d-%2d%2d%2d", &utc.tm_year, &utc.tm_mon,
                    &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec);
        utc.tm_year -= 1900;
        utc.tm_mon -= 1;
        into.push_back(
            {backup_folder() + host::path_separator + folder + host::path_separator + entry,
             host::time_of_utc(utc), status.size, folder, entry, stamp.order});
    }
    return error;
}

// Whether `source`, a folder of saves as an earlier layout wrote it, is the real folder `real`.
// A relative one (".", as a bare name gave) says nothing of where it was.
bool names_the_folder(const std::string& source, const std::string& real) {
    if (source.empty() || !host::is_absolute_path(source)) return false;
    return source == real ||
           save_file_calls.real_folder(source + host::path_separator + "x") == real;
}

}  // namespace

std::string backup_folder_of(const std::string& path) {
    const std::string root = backup_folder();
    const std::string real = save_file_calls.real_folder(path);
    if (root.empty() || real.empty()) return {};
    return root + host::path_separator + folder_name(real);
}

std::string back_up_before_first_save(const std::string& path, SaveFile& file) {
    if (!backup_state.enabled) return {};
    const auto known = backup_state.copies.find(path);
    if (known != backup_state.copies.end() && known->second.identity == file.identity()) return {};
    const std::string real = save_file_calls.real_folder(path);
    if (real.empty()) return "Its folder cannot be told.";
    const std::string folder = folder_name(real);
    Held copies;
    if (const char* why = open_copies(folder, true, copies)) return why;
    // Copies that cannot say where they came from, or a list that cannot say which names are
    // taken, would be no backups to trust.
    int error = 0;
    const std::string name = copy_name(path);
    const std::vector<std::pair<Stamp, std::string>> there = copies_in(copies.fd(), name, &error);
    if (!name_the_source(copies.fd(), real) || error != 0) return "It could not be written.";
    // Never before the newest copy there, whatever the clock says now.
    Stamp stamp{utc_stamp(std::time(nullptr)), 1};
    if (!there.empty() && there.back().first.stamp >= stamp.stamp) {
        stamp = {there.back().first.stamp, there.back().first.order + 1};
    }
    const std::string entry = entry_of(name, stamp);
    if (entry.size() > name.size() + 1 + stamp_size + order_most + 1) {
        return "It could not be written.";
    }
    if (const std::string reason = make_copy(file, copies.fd(), name, entry); !reason.empty()) {
        return reason;
    }
    backup_state.copies[path] = {file.identity(), folder, entry, false};
    return {};
}

void settle_backup(const std::string& path, bool written) {
    const auto found = backup_state.copies.find(path);
    if (found == backup_state.copies.end() || found->second.settled) return;
    Held copies;
    const bool open = open_copies(found->second.folder, false, copies) == nullptr;
    if (written) {
        found->second.settled = true;
        if (open) drop_old_copies(copies.fd(), copy_name(path), found->second.entry);
        return;
    }
    if (open) save_file_calls.remove_at(copies.fd(), found->second.entry);
    backup_state.copies.erase(found);
}

std::string backup_made_of(const std::string& path) {
    const auto found = backup_state.copies.find(path);
    if (found == backup_state.copies.end()) return {};
    return backup_folder() + host::path_separator + found->second.folder + host::path_separator +
           found->second.entry;
}

void forget_backups() {
    backup_state.copies.clear();
}

BackupCopies backups_of(const std::string& path) {
    BackupCopies listed;
    const std::string real = save_file_calls.real_folder(path);
    if (real.empty()) return {{}, "Its folder cannot be told."};
    Held backups;
    if (const char* why = open_backups(false, backups)) {
        if (why != none_there) listed.why = why;
        return listed;
    }
    const std::string own = folder_name(real), name = copy_name(path);
    int error = list_copies(backups.fd(), own, name, listed.copies);
    // The folders of an earlier layout, named from the path as typed.
    std::vector<std::string> folders;
    if (error == 0) error = save_file_calls.list_folder(backups.fd(), folders);
    for (const std::string& folder : folders) {
        if (folder == own || !copies_folder_name(folder)) continue;
        Held other;
        std::string source;
        if (why_unusable(backups.fd(), folder, false, other) != nullptr ||
            source_of(other.fd(), source) != 0) {
            error = EACCES;
            continue;
        }
        if (names_the_folder(source, real) &&
            list_copies(backups.fd(), folder, name, listed.copies) != 0) {
            error = EACCES;
        }
    }
    if (error != 0) listed.why = "Its folder cannot be read.";
    std::stable_sort(listed.copies.begin(), listed.copies.end(),
                     [&](const BackupCopy& a, const BackupCopy& b) {
                         const std::string as = a.name.substr(name.size() + 1, stamp_size);
                         const std::string bs = b.name.substr(name.size() + 1, stamp_size);
                         return as != bs ? as < bs : a.order < b.order;
                     });
    return listed;
}

int sync_of(int fd) {
    int error = 0;
    do {
        error = save_file_calls.sync(fd);
    } while (error == EINTR);
    return error;
}

Opened open_backup(const BackupCopy& copy) {
    Held copies;
    if (open_copies(copy.folder, false, copies) != nullptr) return {-1, EACCES};
    return save_file_calls.open_at(copies.fd(), copy.name);
}

std::string copy_file_bytes(int in, int out, std::int64_t size) {
    std::vector<std::uint8_t> buffer(
        static_cast<std::size_t>(std::min<std::int64_t>(size, 1 << 16)));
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
                std::min<std::int64_t>(hole - data, static_cast<std::int64_t>(buffer.size())));
            const Moved got = save_file_calls.read(in, buffer.data(), want);
            if (got.error == EINTR) continue;
            if (got.error != 0 || got.count == 0) return "The file could not be read.";
            if (const int put =
                    write_all(out, buffer.data(), static_cast<std::size_t>(got.count))) {
                return why_not_written(put);
            }
            data += got.count;
        }
    }
    if (const int error = save_file_calls.resize(out, size)) return why_not_written(error);
    return {};
}

}  // namespace character
