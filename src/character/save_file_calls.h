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
};

// A descriptor, or -1 and why not.
struct Opened {
    int fd = -1;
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

    // The backups' own calls.
    int (*make_folder)(const std::string& path);  // private to the user; EEXIST when there
    FolderStatus (*folder_status)(const std::string& path);
    int (*make_private)(const std::string& path);  // a folder of the user's, to it alone
    Opened (*create)(const std::string& path);     // a new file, only the user's; EEXIST
    int (*rename)(const std::string& from, const std::string& to);  // over what is there
    int (*remove)(const std::string& path);
    int (*sync_folder)(const std::string& path);
    // The names in a folder, or an error.
    int (*list_folder)(const std::string& path, std::vector<std::string>& names);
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
