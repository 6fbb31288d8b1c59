// What can go wrong with a save file, and how the user is told of it, on every system.
#pragma once

namespace character {

enum class SaveFailure {
    none,
    missing,
    not_permitted,  // read-only, or no right to write it
    in_use,         // another program holds it open without sharing, or has locked it
    not_regular,
    too_short,
    links_outside,  // a link to a file outside the folder it is listed in
    path_too_long,
    no_space,  // the disk is full, or the user's share of it
    read_failed,
    write_failed,
};

// What went wrong, in the user's words.
const char* describe(SaveFailure failure);

}  // namespace character
