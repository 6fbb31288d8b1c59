/*
 * Stands between the program and the system's save file calls. Each replacement in the watched
 * table goes through faulted_call, which runs due actions, records the call's name and looks up a
 * fault by the call's number; the replacement then returns the fault's error or forwards to the
 * real call. The public functions set this shared state and install the table, until
 * restore_save_file_calls puts the real one back. Numbering restarts when faults are chosen, so a
 * number found in one run can pick the call to fail in the next.
 */
#include "support/save_faults.h"

#include <cerrno>
#include <set>

#include "character/save_file_calls.h"

namespace test {
namespace {

using character::FileStatus;
using character::FolderStatus;
using character::Moved;
using character::Opened;
using character::SeekFrom;
using character::Sought;

const character::SaveFileCalls& real = character::system_save_file_calls;

// -1 means no limit, 0 refuses every open for update, and a positive number counts down as such
// opens go by.
int opens_allowed = -1;
int refused_error = 0;

std::vector<std::string> calls;
std::vector<std::pair<int, SaveFault>> faults;
int faults_struck = 0;

struct Action {
    std::string name;
    int left = 0;
    std::function<void()> run;
};
std::vector<Action> actions;
std::set<int> looked_at;  // descriptors opened only to read

// Counts a call and runs what waits for it; the fault it is to suffer, if it is a chosen one.
bool faulted_call(const char* name, SaveFault& fault) {
    for (Action& action : actions) {
        // left reaches 0 before the action runs, so it runs once even if it makes save calls
        // itself; those are recorded ahead of the call it waited for. An action must not add
        // another, since the vector may move while this loop walks it.
        if (action.left > 0 && action.name == name && --action.left == 0) action.run();
    }
    calls.emplace_back(name);
    for (const auto& [nth, kind] : faults) {
        // The call is already in the list, so the first one matches an nth of 1 and 0 matches
        // none. If two faults share a number, the earlier entry is used.
        if (nth != static_cast<int>(calls.size())) continue;
        fault = kind;
        return true;
    }
    return false;
}

// The error a fault makes a call fail with; 0 for a short transfer, which does not fail.
int error_of(SaveFault fault) {
    switch (fault) {
        case SaveFault::no_space:
            return ENOSPC;
        case SaveFault::io_error:
            return EIO;
        case SaveFault::interrupted:
            return EINTR;
        case SaveFault::short_transfer:
            break;
    }
    return 0;
}

// The error a call that is no transfer is to fail with, if any.
int injected_error(const char* name) {
    SaveFault fault{};
    if (!faulted_call(name, fault)) return 0;
    const int error = error_of(fault);
    // A short transfer gives 0 here: the call goes through and does not count as struck.
    if (error != 0) ++faults_struck;
    return error;
}

// A faulted read or write either fails (its error) or moves only half of what it was asked.
int fail_transfer(const char* name, std::size_t& count) {
    SaveFault fault{};
    if (!faulted_call(name, fault)) return 0;
    const int error = error_of(fault);
    if (error != 0) {
        ++faults_struck;
    } else if (count > 1) {
        // The wrapper passes this same count on to the real call, so 554 becomes 277 and 5 becomes
        // 2. A single byte is left whole and not counted as struck, since half of it would be 0.
        ++faults_struck;
        count /= 2;
    }
    return error;
}

Opened open_in_folder(const std::string& path, bool update) {
    // A refused open returns before it is recorded, so it takes no call number. With a limit of 1,
    // the first open for update lowers it to 0 and the second is refused; opens only to read are
    // exempt.
    if (opens_allowed == 0 && update) return {-1, refused_error};
    if (opens_allowed > 0 && update) --opens_allowed;
    if (const int error = injected_error(update ? "open" : "open_to_look")) return {-1, error};
    const Opened opened = real.open_in_folder(path, update);
    if (opened.fd >= 0 && !update) looked_at.insert(opened.fd);
    return opened;
}

FileStatus status(int fd) {
    if (const int error = injected_error("status")) return {.error = error};
    return real.status(fd);
}

Moved read(int fd, std::uint8_t* bytes, std::size_t count) {
    if (const int error = fail_transfer("read", count)) return {0, error};
    return real.read(fd, bytes, count);
}

Moved write(int fd, const std::uint8_t* bytes, std::size_t count) {
    if (const int error = fail_transfer("write", count)) return {0, error};
    return real.write(fd, bytes, count);
}

Sought seek(int fd, std::int64_t offset, SeekFrom from) {
    if (const int error = injected_error("seek")) return {-1, error};
    return real.seek(fd, offset, from);
}

int sync(int fd) {
    if (const int error = injected_error("sync")) return error;
    return real.sync(fd);
}

int close(int fd) {
    // Forgets the descriptor before a fault can return, because the system may give the same
    // number to a file opened for update later.
    const bool looked = looked_at.erase(fd) != 0;
    if (const int error = injected_error(looked ? "close_looked" : "close")) {
        real.close(fd);  // the descriptor is gone all the same
        return error;
    }
    return real.close(fd);
}

int resize(int fd, std::int64_t size) {
    if (const int error = injected_error("resize")) return error;
    return real.resize(fd, size);
}

std::string real_folder(const std::string& path) {
    // The result has no room for an error code, so any error fault shows as an empty path.
    if (injected_error("real_folder") != 0) return {};
    return real.real_folder(path);
}

int make_folder(const std::string& path) {
    if (const int error = injected_error("make_folder")) return error;
    return real.make_folder(path);
}

// Folders are opened only to be read through, like a file only looked at.
Opened looked(const Opened& opened) {
    if (opened.fd >= 0) looked_at.insert(opened.fd);
    return opened;
}

Opened open_folder(const std::string& path) {
    if (const int error = injected_error("open_folder")) return {-1, error};
    return looked(real.open_folder(path));
}

Opened open_folder_at(int folder, const std::string& name, bool make) {
    if (const int error = injected_error("open_folder_at")) return {-1, error};
    return looked(real.open_folder_at(folder, name, make));
}

FolderStatus folder_status(int folder) {
    if (const int error = injected_error("folder_status")) return {.error = error};
    return real.folder_status(folder);
}

int make_private(int folder) {
    if (const int error = injected_error("make_private")) return error;
    return real.make_private(folder);
}

Opened create_at(int folder, const std::string& name, const FileStatus* like) {
    if (const int error = injected_error("create")) return {-1, error};
    return real.create_at(folder, name, like);
}

Opened open_at(int folder, const std::string& name) {
    if (const int error = injected_error("open_at")) return {-1, error};
    return looked(real.open_at(folder, name));
}

FileStatus status_at(int folder, const std::string& name) {
    if (const int error = injected_error("status_at")) return {.error = error};
    return real.status_at(folder, name);
}

int rename_at(int folder, const std::string& from, const std::string& to) {
    if (const int error = injected_error("rename")) return error;
    return real.rename_at(folder, from, to);
}

int remove_at(int folder, const std::string& name) {
    if (const int error = injected_error("remove")) return error;
    return real.remove_at(folder, name);
}

int list_folder(int folder, std::vector<std::string>& names) {
    if (const int error = injected_error("list_folder")) return error;
    return real.list_folder(folder, names);
}

int sync_folder(int folder) {
    if (const int error = injected_error("sync_folder")) return error;
    return real.sync_folder(folder);
}

bool hold(int fd) {
    if (injected_error("hold") != 0) return false;
    return real.hold(fd);
}

character::Located locate_in_folder(const std::string& path) {
    if (const int error = injected_error("locate")) return {.error = error};
    character::Located located = real.locate_in_folder(path);
    // One call can yield two descriptors; each is marked so that both closes are recorded as
    // "close_looked".
    if (located.fd >= 0) looked_at.insert(located.fd);
    if (located.folder >= 0) looked_at.insert(located.folder);
    return located;
}

// The order must match the members of SaveFileCalls. sync, close, make_private and sync_folder
// share one signature, so swapping them would still compile.
constexpr character::SaveFileCalls watched = {
    open_in_folder,
    status,
    read,
    write,
    seek,
    sync,
    close,
    resize,
    real_folder,
    make_folder,
    open_folder,
    open_folder_at,
    folder_status,
    make_private,
    create_at,
    open_at,
    status_at,
    rename_at,
    remove_at,
    list_folder,
    sync_folder,
    hold,
    locate_in_folder,
};

void watch() {
    character::save_file_calls = watched;
}

}  // namespace

void limit_save_file_opens(int count, int error) {
    opens_allowed = count;
    refused_error = error;
    watch();
}

void inject_save_faults(std::vector<std::pair<int, SaveFault>> chosen) {
    // Only the numbering and the faults start afresh; an open limit and waiting actions stay in
    // force.
    calls.clear();
    faults = std::move(chosen);
    faults_struck = 0;
    watch();
}

void inject_save_fault(int nth, SaveFault fault) {
    inject_save_faults({{nth, fault}});
}

int save_calls_made() {
    return static_cast<int>(calls.size());
}

int save_faults_struck() {
    return faults_struck;
}

const std::vector<std::string>& save_calls_named() {
    return calls;
}

int save_call_number(const std::string& name, int nth) {
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // nth drops on matches alone: with open, read, write, read, the second read is at index 3
        // and gives 4.
        if (calls[i] == name && --nth == 0) return static_cast<int>(i + 1);
    }
    return 0;
}

void before_save_call(const std::string& name, int nth, std::function<void()> action) {
    // Calls already made do not lower the count, and choosing faults later does not reset it.
    actions.push_back({name, nth, std::move(action)});
    watch();
}

int save_actions_waiting() {
    int waiting = 0;
    for (const Action& action : actions) waiting += action.left > 0 ? 1 : 0;
    return waiting;
}

void restore_save_file_calls() {
    opens_allowed = -1;
    refused_error = 0;
    calls.clear();
    faults.clear();
    faults_struck = 0;
    actions.clear();
    character::save_file_calls = real;
}

}  // namespace test
