// The screen kit's run state, one struct for all its files, so that a new run starts from
// KitState{} in one step. Only the kit's own files and the tests that check the reset use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/text_screen.h"

namespace screen {

struct Window {
    int top, left, bottom, right;
    std::vector<host::Cell> kept;   // the rectangle's cells as they were, row by row
    int cursor_row, cursor_column;  // where the cursor stood when the window opened
    friend bool operator==(const Window&, const Window&) = default;
};

struct KitState {
    std::vector<Window> windows;  // open, the active one last
    int windows_allowed = -1;     // how many more may open; -1: no limit
    // The cursor's shape as hide_cursor found it, for show_cursor to give back.
    std::optional<std::uint8_t> remembered_shape_start;
    std::uint8_t remembered_shape_end = 7;
    // The directory the last pick started in, when it could not be gone back to.
    std::string lost_start;
    friend bool operator==(const KitState&, const KitState&) = default;
};

extern KitState kit_state;

}  // namespace screen
