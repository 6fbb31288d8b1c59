// The sheet's frame, labels and key legend: ANSI text for the console driver, each line one
// string, in the order they are drawn.
#pragma once

namespace character {

// The top border, fifteen label lines, the bottom border and the key legend.
void draw_sheet_text();

}  // namespace character
