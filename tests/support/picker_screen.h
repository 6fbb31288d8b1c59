// Reading the file picker back from the screen: the names in its view and the one under the
// bar, as a user sees them.
#pragma once

#include <string>
#include <vector>

#include "host/text_screen.h"

namespace test {

// The names in the interior rows 9 to 11, columns 5 to 34, left to right and row by row.
std::vector<std::string> picker_names(const host::TextScreen& screen);

// The cells under the bar (0x5E) with their trailing blanks cut; empty when there is no bar.
std::string picker_bar(const host::TextScreen& screen);

// The title on row 8 for an ASCII directory and "*.SAV": its text, its cells and its first
// column. Past 30 cells it keeps its end: a blank, "«" and the last 28 cells.
struct PickerTitle {
    std::string text;  // UTF-8
    int cells, start;
};
PickerTitle picker_title(const std::string& directory);

}  // namespace test
