// What the user is told when a pass over the save file fails: a message window that names the
// file and says why, in the user's words. Each returns whether the pass succeeded.
#pragma once

#include "character/record.h"
#include "character/save_file.h"

namespace character {

// "Cannot use" the file, and why; true, telling nothing, for SaveFailure::none.
bool told_unless_usable(SaveFailure failure);

// "Not saved to" the file, and why; true, telling nothing, when the member was saved.
bool told_unless_saved(const StoreOutcome& outcome);

}  // namespace character
