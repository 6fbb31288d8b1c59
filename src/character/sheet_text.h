// The sheet's frame, labels and key legend: ANSI text for the console driver, each line one
// string, in the order they are drawn.
#pragma once

#include <array>
#include <string>

namespace character {

// The top border, fifteen label lines, the bottom border and the key legend.
std::array<std::string, 18> sheet_text();

void draw_sheet_text();

}  // namespace character
