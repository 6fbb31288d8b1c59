// A terminal's screen as tmux shows it: each cell's glyph and colours, parsed from the SGR
// sequences of `capture-pane -p -e`, and read back as the PC cell the program meant to draw.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct Colour {
    enum class Kind : std::uint8_t { terminal_default, indexed, rgb };
    Kind kind = Kind::terminal_default;
    std::uint8_t index = 0;  // for indexed: 0-7 ANSI, 8-15 bright, 16-255 cube and grey ramp
    std::uint8_t red = 0, green = 0, blue = 0;  // for rgb
    friend constexpr bool operator==(const Colour&, const Colour&) = default;

    static constexpr Colour indexed_colour(std::uint8_t n) { return {Kind::indexed, n, 0, 0, 0}; }
    static constexpr Colour rgb_colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return {Kind::rgb, 0, r, g, b};
    }
};

struct TerminalCell {
    std::string glyph = " ";  // UTF-8; empty for the right half of a double-width glyph
    Colour foreground;
    Colour background;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

struct TerminalScreen {
    int rows = 0;
    int columns = 0;
    std::vector<TerminalCell> cells;  // row by row

    const TerminalCell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
    // Glyphs of one row, columns [first, first + count).
    std::string row_text(int row, int first = 0, int count = -1) const;
    // Every row, each ended by '\n'.
    std::string text() const;
    bool contains(std::string_view text) const;
};

// Parses capture-pane -p -e output; the SGR state carries from line to line, as tmux writes it.
// Rows and columns that the capture leaves out are blank in the terminal's default colours.
TerminalScreen parse_capture(std::string_view capture, int rows, int columns);

// The VGA palette colour (0-15) a terminal colour shows: RGB only when exact, the 16 ANSI
// colours by their PC order, 16-255 by the nearest palette entry. The default colours have none.
std::optional<std::uint8_t> pc_colour(const Colour& colour);

// The PC attribute a cell shows (reverse video applied, blink as bit 7), when it has one:
// both colours in the palette and a background of 0-7.
std::optional<std::uint8_t> pc_attribute(const TerminalCell& cell);

// The CP437 code whose glyph the cell shows (a blank is 0x20).
std::optional<std::uint8_t> cp437_code(const TerminalCell& cell);

// The whole screen for a failure message: the text, then each cell's attribute as two hex
// digits ("--" where it has none).
std::string screen_dump(const TerminalScreen& screen);

}  // namespace e2e
