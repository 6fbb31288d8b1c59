// Windows that keep the cells they cover and put them back when they close.
#include <array>
#include <new>
#include <vector>

#include "screen/kit.h"
#include "screen/kit_state.h"

namespace screen {
namespace {

// Corners and edges of each box type: top-left, top, top-right, side, bottom-left,
// bottom-right; type 1 onward are this kit's own choices.
constexpr std::array<std::array<std::uint8_t, 6>, 5> box_characters = {{
    {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
    {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},
    {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD},
    {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
}};

}  // namespace

// Set here on failure only. A successful call leaves an older code standing, so look at
// open_window's result before reading this.
int kit_error = kit_ok;

// Every check and allocation comes before the first change, so a refused call returns 0 with the
// screen, the open windows and the allowance as they were. The corners are inclusive.
int open_window(int top, int left, int bottom, int right, int box_type,
                std::uint8_t border_attribute, std::uint8_t interior_attribute) {
    // Types 0 to 4 index box_characters; 5 means no border and must not reach the table.
    if (box_type < 0 || box_type > 5) {
        kit_error = kit_bad_box_type;
        return 0;
    }
    const bool bordered = box_type != 5;
    const int least = bordered ? 1 : 0;  // a border needs two rows and two columns
    if (top < 0 || left < 0 || bottom >= host::screen_rows || right >= host::screen_columns ||
        bottom - top < least || right - left < least) {
        kit_error = kit_bad_corners;
        return 0;
    }
    // Zero refuses every window, a positive number counts down with each one opened, and a
    // negative number sets no limit.
    if (kit_state.windows_allowed == 0) {
        kit_error = kit_out_of_memory;
        return 0;
    }
    Window window{top,
                  left,
                  bottom,
                  right,
                  {},
                  host::text_screen.cursor.row,
                  host::text_screen.cursor.column};
    try {
        // Both reserves happen while failure is still harmless; the later push_backs stay within
        // capacity and cannot throw halfway through drawing. Rows 5 to 7 and columns 10 to 19 need
        // 3 * 10 = 30 cells.
        window.kept.reserve(static_cast<std::size_t>((bottom - top + 1) * (right - left + 1)));
        kit_state.windows.reserve(kit_state.windows.size() + 1);
    } catch (const std::bad_alloc&) {
        kit_error = kit_out_of_memory;
        return 0;
    }
    if (kit_state.windows_allowed > 0) --kit_state.windows_allowed;
    // Must finish before anything is drawn; close_window reads the cells back in this same row by
    // row order.
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            window.kept.push_back(host::text_screen.at(row, column));
        }
    }
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            host::Cell cell{' ', interior_attribute};
            if (bordered && (row == top || row == bottom || column == left || column == right)) {
                const auto& box = box_characters[static_cast<std::size_t>(box_type)];
                const bool edge_row = row == top || row == bottom;
                std::uint8_t c = edge_row ? box[1] : box[3];
                if (row == top && column == left) c = box[0];
                if (row == top && column == right) c = box[2];
                if (row == bottom && column == left) c = box[4];
                if (row == bottom && column == right) c = box[5];
                cell = host::Cell{c, border_attribute};
            }
            host::text_screen.at(row, column) = cell;
        }
    }
    kit_state.windows.push_back(std::move(window));
    // The first interior cell, or the bottom-right corner when a bordered window is only 2 by 2.
    host::text_screen.cursor.row = bordered ? top + 1 : top;
    host::text_screen.cursor.column = bordered ? left + 1 : left;
    return 1;
}

// Closes the window opened last, so overlapping windows uncover each other's cells in the right
// order.
void close_window() {
    if (kit_state.windows.empty()) {
        kit_error = kit_no_window;
        return;
    }
    const Window& window = kit_state.windows.back();
    auto kept = window.kept.begin();
    for (int row = window.top; row <= window.bottom; ++row) {
        for (int column = window.left; column <= window.right; ++column) {
            host::text_screen.at(row, column) = *kept++;
        }
    }
    host::text_screen.cursor.row = window.cursor_row;
    host::text_screen.cursor.column = window.cursor_column;
    // Comes last because it ends the life of the window that the reference above names.
    kit_state.windows.pop_back();
}

int open_window_count() {
    return static_cast<int>(kit_state.windows.size());
}

void limit_window_memory(int count) {
    // With 2, two more windows open and a third fails with kit_out_of_memory; closing one gives
    // nothing back.
    kit_state.windows_allowed = count;
}

}  // namespace screen
