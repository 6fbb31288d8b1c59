// What went wrong with a save file, in the user's words, on every system.
#include "character/save_failure.h"

namespace character {

// The texts are literals, so the pointer stays valid for the whole run and is never null. With no
// default case, a compiler can warn when a new failure has no text.
const char* describe(SaveFailure failure) {
    switch (failure) {
        case SaveFailure::none:
            return "";
        case SaveFailure::missing:
            return "The file is no longer there.";
        case SaveFailure::not_permitted:
            return "The file may not be changed.";
        case SaveFailure::in_use:
            return "It is in use by another program.";
        case SaveFailure::not_regular:
            return "It is not an ordinary file.";
        case SaveFailure::too_short:
            return "Too short to hold a party.";
        case SaveFailure::links_outside:
            return "It links out of this folder.";
        case SaveFailure::path_too_long:
            return "Its path is too long.";
        case SaveFailure::no_space:
            return "The disk is full.";
        // Also what failure_of_error gives for an error it has no case for.
        case SaveFailure::read_failed:
            return "The file could not be read.";
        case SaveFailure::write_failed:
            return "Writing the file failed.";
    }
    // For a value outside the enumerators: an empty text rather than no return value.
    return "";
}

}  // namespace character
