// The one table of the system calls that a save and its backup make. Each system fills it in
// (save_file_posix.cpp, save_file_windows.cpp); the tests swap its entries to make a call fail
// or to act between two calls. Every failure is an errno value; 0 is none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "character/save_file.h"

namespace character {

// A file as the system describes it through its descriptor.
struct FileStatus {
    int error = 0;
    bool regular = false;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds, as the system keeps them
    FileIdentity identity{};
    std::uint32_t mode = 0, owner = 0, group = 0;  // POSIX only: what a file put in its place keeps
    bool link = false;  // of a name looked at without following it: a link
};

// A descriptor, or -1 and why not.
struct Opened {
    int fd = -1;
    int error = 0;
};

// A file opened beneath its folder, with the folder it really lies in (a link within the folder
// followed) and its name there: what a whole file is replaced through.
struct Located {
    int fd = -1;      // the file, only to read
    int folder = -1;  // the folder that lists it under `name`
    std::string name = {};
    int error = 0;
};

// How many bytes went, none with an error.
struct Moved {
    long count = 0;
    int error = 0;
};

// Where a seek ended, or -1 and why not.
struct Sought {
    std::int64_t position = -1;
    int error = 0;
};
enum class SeekFrom { start, next_data, next_hole };

// A folder as the system describes it; `mine` when the user running us owns it.
struct FolderStatus {
    int error = 0;
    bool folder = false;
    bool mine = false;
    bool private_to_owner = false;  // no one but its owner may enter, list or change it
};

struct SaveFileCalls {
    // The file that `path` names, opened (for update, or only to read) through a path that
    // cannot leave the folder `path` lists it in, however its parts are swapped meanwhile; a link
    // within that folder is followed. EXDEV when it would leave it.
    Opened (*open_in_folder)(const std::string& path, bool update);
    FileStatus (*status)(int fd);
    Moved (*read)(int fd, std::uint8_t* bytes, std::size_t count);
    Moved (*write)(int fd, const std::uint8_t* bytes, std::size_t count);
    Sought (*seek)(int fd, std::int64_t offset, SeekFrom from);
    int (*sync)(int fd);
    int (*close)(int fd);  // the descriptor is gone even when it fails
    int (*resize)(int fd, std::int64_t size);

    // The real path of the folder that `path` lists its file in, as the system resolves it
    // (on Windows in one letter case, so that every spelling of it is the same); empty when it
    // cannot be told.
    std::string (*real_folder)(const std::string& path);

    // Folders and the files in them, through the folder's descriptor, so that no part of the
    // path swapped for a link meanwhile can lead elsewhere. A folder's descriptor is also
    // synced and closed as a file's is.
    int (*make_folder)(const std::string& path);     // private to the user; EEXIST when there
    Opened (*open_folder)(const std::string& path);  // links on the way followed
    // The folder `name` in `folder`, never through a link (ELOOP or ENOTDIR for one); made
    // private to the user first when missing and `make`.
    Opened (*open_folder_at)(int folder, const std::string& name, bool make);
    FolderStatus (*folder_status)(int folder);
    int (*make_private)(int folder);  // a folder of the user's, to it alone
    // A new file, EEXIST when the name is taken; with `like`, its mode and, where the caller may
    // give them, its owner and group, else only the user's.
    Opened (*create_at)(int folder, const std::string& name, const FileStatus* like);
    Opened (*open_at)(int folder, const std::string& name);        // to read, never through a link
    FileStatus (*status_at)(int folder, const std::string& name);  // of the name, no link followed
    // Over what is there, which keeps its rights (on Windows its attributes and streams too).
    int (*rename_at)(int folder, const std::string& from, const std::string& to);
    int (*remove_at)(int folder, const std::string& name);
    int (*list_folder)(int folder, std::vector<std::string>& names);  // the names, or an error
    int (*sync_folder)(int folder);                                   // its entries on the disk
    // Whether no other run holds `fd`, a temporary of ours; it is then held until closed.
    bool (*hold)(int fd);
    Located (*locate_in_folder)(const std::string& path);
};

// The calls in use: the system's own, unless a test has swapped some.
extern SaveFileCalls save_file_calls;
// The system's own calls, to put back.
extern const SaveFileCalls system_save_file_calls;

#ifndef _WIN32
// The way to open beneath a folder where the system has no openat2: one part of the path after
// the other from the folder's own descriptor, never following a link out of it.
Opened open_in_folder_stepwise(const std::string& path, bool update);
#endif

}  // namespace character
