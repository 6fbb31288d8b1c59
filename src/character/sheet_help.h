// The sheet's help window: its keys, and the values changed since it opened, old -> new.
#pragma once

#include <string>
#include <vector>

#include "character/sheet_history.h"

namespace character {

// The changes from `opened` to `now` as the help window lists them: a heading, each name
// changed on a line of its own, then the other values two to a line; at most `rows` lines,
// the last saying how many more there are when not all fit.
std::vector<std::string> changed_value_lines(const SheetValues& opened, const SheetValues& now,
                                             int rows);

void show_sheet_help();

}  // namespace character
