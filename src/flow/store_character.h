// The save as the roster makes it: the saving notice over the sheet while the member is
// written and for a moment after, then a message if it was not saved.
#pragma once

namespace flow {

// Shows the saving notice, saves the member, waits 1500 ms, then tells of a failure; whether
// the member was saved.
bool store_character();

}  // namespace flow
