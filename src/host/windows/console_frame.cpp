/*
 * Works out what a console has to draw, without calling it: the bounds of the cells that differ
 * between two frames, those cells as glyphs and attributes, and the cursor's shape as a
 * percentage.
 */
#include "host/windows/console_frame.h"

#include <algorithm>

#include "host/cp437.h"

namespace host {

std::optional<CellRectangle> changed_cells(const TextScreen* shown, const TextScreen& now) {
    if (shown == nullptr) return CellRectangle{0, 0, screen_rows - 1, screen_columns - 1};
    std::optional<CellRectangle> area;
    for (int row = 0; row < screen_rows; ++row) {
        for (int column = 0; column < screen_columns; ++column) {
            if (shown->at(row, column) == now.at(row, column)) continue;
            if (!area) {
                // Rows are scanned downwards, so the first difference fixes the top for good and
                // the bottom can simply take the current row. Differences at row 3, column 10 and
                // row 5, column 2 give rows 3 to 5, columns 2 to 10.
                area = CellRectangle{row, column, row, column};
            } else {
                area->left = std::min(area->left, column);
                area->right = std::max(area->right, column);
                area->bottom = row;
            }
        }
    }
    return area;
}

std::vector<ConsoleCell> console_cells(const TextScreen& screen, CellRectangle area) {
    std::vector<ConsoleCell> cells;
    // Both ends are included, hence the + 1 on each side.
    cells.reserve(
        static_cast<std::size_t>((area.bottom - area.top + 1) * (area.right - area.left + 1)));
    for (int row = area.top; row <= area.bottom; ++row) {
        for (int column = area.left; column <= area.right; ++column) {
            const Cell cell = screen.at(row, column);
            // Every CP437 glyph lies in the BMP; 0x00 is shown blank, as on the PC.
            const char32_t glyph = cell.character == 0 ? U' ' : cp437_to_unicode[cell.character];
            cells.push_back(ConsoleCell{static_cast<char16_t>(glyph), cell.attribute});
        }
    }
    return cells;
}

std::uint32_t cursor_percent(const Cursor& cursor) {
    const int lines = std::clamp(cursor.end_line - cursor.start_line + 1, 1, 8);
    return static_cast<std::uint32_t>(lines * 100 / 8);
}

}  // namespace host
