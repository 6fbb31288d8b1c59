// real_name as the roster hands it to the sheet, the one way the tests put it there: no pass
// loads it, so a test that opens the sheet or saves a member sets it as the roster would.
#pragma once

#include <string_view>

namespace test {

// The name's first 23 characters, as the roster's line holds them, trailing blanks cut.
void hand_over_real_name(std::string_view name);

}  // namespace test
