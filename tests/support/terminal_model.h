// A small model of a terminal, for tests of what the terminal host sends: it takes the bytes and
// keeps the cells, the pen and the cursor, and fails the test on any byte it does not expect.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test {

struct TermColour {
    enum Kind { unset, indexed, rgb } kind = unset;  // unset: the terminal's default colour
    std::uint32_t value = 0;                         // an index 0-255, or 0xRRGGBB
    friend bool operator==(const TermColour&, const TermColour&) = default;
};

struct TermPen {
    TermColour fg, bg;
    bool bold = false, blink = false, reverse = false;
    friend bool operator==(const TermPen&, const TermPen&) = default;
};

struct TermCell {
    char32_t glyph = U' ';
    TermPen pen;
    friend bool operator==(const TermCell&, const TermCell&) = default;
};

class TerminalModel {
  public:
    TerminalModel(int rows, int columns);

    // Takes bytes as the terminal would. A failure is recorded for an unknown sequence, a control
    // byte, a character drawn outside the terminal, or a run of characters that does not begin
    // with an absolute cursor move.
    void feed(std::string_view bytes);

    const TermCell& at(int row, int column) const;
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }
    bool cursor_visible() const { return cursor_visible_; }
    const TermPen& pen() const { return pen_; }
    bool line_drawing() const { return line_drawing_; }  // G0 is the VT100 line-drawing set
    // Counts of what came: cursor moves and SGR sequences.
    int moves() const { return moves_; }
    int colour_changes() const { return colour_changes_; }

  private:
    void sequence(std::string_view parameters, char final_byte);
    void sgr(std::string_view parameters);
    void glyph(char32_t c);

    int rows_, columns_;
    std::vector<TermCell> cells_;
    TermPen pen_;
    int row_ = 0, column_ = 0;
    bool cursor_visible_ = true;
    bool line_drawing_ = false;
    bool placed_ = false;  // an absolute move came since the last other kind of sequence
    int moves_ = 0, colour_changes_ = 0;
};

}  // namespace test
