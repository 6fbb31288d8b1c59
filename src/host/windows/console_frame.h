// The text screen as Windows console cells: the rectangle of cells that changed since the last
// frame, each cell a UTF-16 glyph of its CP437 character and its attribute byte as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/text_screen.h"

namespace host {

// Rows and columns of the screen, both ends included.
struct CellRectangle {
    int top, left, bottom, right;
    friend constexpr bool operator==(CellRectangle, CellRectangle) = default;
};

// The smallest rectangle holding every cell that differs; the whole screen without `shown`;
// nothing when no cell differs.
std::optional<CellRectangle> changed_cells(const TextScreen* shown, const TextScreen& now);

// A CHAR_INFO's two fields.
struct ConsoleCell {
    char16_t glyph;
    std::uint16_t attribute;
    friend constexpr bool operator==(ConsoleCell, ConsoleCell) = default;
};

// The rectangle's cells, row by row.
std::vector<ConsoleCell> console_cells(const TextScreen& screen, CellRectangle area);

// The console cursor's size, in percent of the cell, for a shape of scan lines 0 to 7.
std::uint32_t cursor_percent(const Cursor& cursor);

}  // namespace host
