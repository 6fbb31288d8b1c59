// real_name as the roster hands it to the sheet, the one way the tests put it there: no pass
// loads it, so a test that opens the sheet or saves a member sets it as the roster would.
#pragma once

#include <functional>
#include <string_view>

#include "character/record.h"

namespace test {

// The name's first 23 characters, as the roster's line holds them, trailing blanks cut.
void hand_over_real_name(std::string_view name);

// Member `slot` of the file save_path names, loaded and stored as the roster and the sheet do:
// the party's names read, the member's name handed over, the member loaded, `between` run (the
// sheet's edits), the member stored. Each step only if the one before went.
struct RoundTrip {
    bool names_read = false, loaded = false, stored = false;
    character::PartyNames names{};
};
RoundTrip load_and_store_member(int slot, const std::function<void()>& between = {});

}  // namespace test
