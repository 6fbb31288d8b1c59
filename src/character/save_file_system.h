// The system's part of the save file: finding, opening, reading, writing, seeking, syncing and
// closing it. save_file_posix.cpp has POSIX's, save_file_windows.cpp Windows'. Each failure comes
// as an errno value, which save_file.cpp turns into a SaveFailure; 0 is none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "character/save_file.h"

namespace character::save_system {

// What a path names: itself when it is no link, else the link's final target. `outside` when
// that target lies outside the folder the path is listed in; `error` when it cannot be resolved,
// or when it is there but must not be opened: ENODEV when it is no regular file (opening a
// device or a FIFO can have effects of its own), EACCES when the system holds it read-only.
struct Named {
    std::string file;
    bool outside = false;
    int error = 0;
};
Named name_to_open(const std::string& path);

// An existing file opened for update, never created, truncated or opened through a link; its
// descriptor is -1 with `error` when it could not be. What it is, as far as `known`.
struct Opened {
    int fd = -1;
    int error = 0;
    bool known = false;
    bool regular = false;
    std::int64_t size = 0;
    FileIdentity identity{};
};
Opened open_for_update(const std::string& file);

// How many bytes went, none with an error.
struct Moved {
    long count = 0;
    int error = 0;
};
Moved read_some(int fd, std::uint8_t* bytes, std::size_t count);
Moved write_some(int fd, const std::uint8_t* bytes, std::size_t count);

// Each of these returns an errno value, 0 when it went well.
int seek_to(int fd, long offset);  // from the start of the file
int sync_file(int fd);
int close_file(int fd);  // the descriptor is gone even when it fails

}  // namespace character::save_system
