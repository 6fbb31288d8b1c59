// The 80 x 25 colour text screen: cells of a CP437 character and a PC attribute, and the
// hardware cursor. Plain memory, written by the screen kit and the console driver.
#pragma once

#include <array>
#include <cstdint>

namespace host {

constexpr int screen_rows = 25;
constexpr int screen_columns = 80;
constexpr int screen_cells = screen_rows * screen_columns;

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;
    friend constexpr bool operator==(Cell, Cell) = default;
};

struct Cursor {
    int row = 0;
    int column = 0;
    bool visible = true;
    std::uint8_t start_line = 6;  // the shape, as scan lines of the character cell
    std::uint8_t end_line = 7;
    friend constexpr bool operator==(const Cursor&, const Cursor&) = default;
};

struct TextScreen {
    std::array<Cell, screen_cells> cells{};
    Cursor cursor{};
    friend bool operator==(const TextScreen&, const TextScreen&) = default;

    Cell& at(int row, int column) {
        return cells[static_cast<std::size_t>(row * screen_columns + column)];
    }
    const Cell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row * screen_columns + column)];
    }
};

// The one text screen of the machine, as it is when the program starts: blank, grey on black.
extern TextScreen text_screen;

}  // namespace host
