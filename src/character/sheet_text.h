// The sheet's frame, labels and key legend: ANSI text for the console driver, each line one
// string, in the order they are drawn.
#pragma once

namespace character {

// The top border, fifteen label lines, the bottom border and the key legend.
void draw_sheet_text();

// Where the key legend's "Esc to quit" stands: a click there is Esc.
constexpr int esc_legend_row = 23, esc_legend_column = 24, esc_legend_width = 11;

}  // namespace character
