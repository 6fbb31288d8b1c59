// The one rule for a terminal or console window too small to show the screen, the line shown
// instead, and the keys on that line that end the run, on every host.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/text_screen.h"

namespace host {

// The screen's top row holds only the title's rule, so 24 rows are enough without it.
constexpr int needed_rows = screen_rows - 1;

constexpr bool holds_screen(int rows, int columns) {
    return rows >= needed_rows && columns >= screen_columns;
}

// The screen row shown on the window's top row: 1 where the top row is left out.
constexpr int first_shown_row(int rows) {
    return rows < screen_rows ? 1 : 0;
}

// What a window of `rows` x `columns` shows, cut to its width; `what` names the window as its
// user knows it ("Terminal", "Window").
std::string too_small_message(std::string_view what, int rows, int columns);

// Whether keys typed on the too-small line ask to end the run: Esc or Ctrl+C, never the scan
// code of an extended key (0, then the code).
bool quits_too_small(const std::vector<std::uint8_t>& codes);

}  // namespace host
