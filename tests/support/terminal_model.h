// A small model of a terminal: it takes the bytes a terminal is sent and keeps the cells, the
// pen and the cursor. Strict, for the terminal host's tests, it fails the test on any byte it
// does not expect; lenient, for what tmux captures of a pane, it skips what it does not know.
#pragma once

#include <cstdint>
#include <optional>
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
    std::string glyph = " ";  // UTF-8, combining marks included; empty right of a wide glyph
    TermPen pen;
    friend bool operator==(const TermCell&, const TermCell&) = default;
};

// One character as the cell's glyph text.
std::string glyph_of(char32_t c);

class TerminalModel {
  public:
    enum Mode {
        // A failure is recorded for an unknown sequence or SGR parameter, a control byte other
        // than a backspace, a character drawn outside the terminal, or a run of characters that
        // does not begin where the cursor is known to the column: after an absolute move and
        // then only ASCII characters and backspaces, which no terminal draws wide. No autowrap:
        // the last column is drawn over.
        strict,
        // Unknown sequences and parameters and control bytes are skipped, a line feed starts the
        // next row at column 0, and what falls outside the terminal is dropped.
        lenient,
    };

    TerminalModel(int rows, int columns, Mode mode = strict);

    void feed(std::string_view bytes);
    // As new, keeping the memory: for the fuzzer, which takes a fresh terminal per input.
    void reset();

    const TermCell& at(int row, int column) const;
    const std::vector<TermCell>& cells() const { return cells_; }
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

    // The cells drawn since the last call, which starts the list afresh: each as row * columns
    // + column, and whether the whole terminal was cleared before them, and in which pen.
    struct Drawn {
        std::vector<int> cells;
        std::optional<TermPen> cleared_in;
    };
    Drawn take_drawn();

    // Glyphs of one row, columns [first, first + count), as UTF-8.
    std::string row_text(int row, int first = 0, int count = -1) const;
    // Every row, each ended by '\n'.
    std::string text() const;
    bool contains(std::string_view text) const;

  private:
    void escape(std::string_view bytes, std::size_t& i);
    void sequence(std::string_view parameters, char final_byte);
    void sgr(std::string_view parameters);
    void control(char32_t c);
    void glyph(char32_t c);
    void fail(const std::string& what) const;

    int rows_, columns_;
    Mode mode_;
    std::vector<TermCell> cells_;
    TermPen pen_;
    int row_ = 0, column_ = 0;
    bool cursor_visible_ = true;
    bool line_drawing_ = false;
    bool exact_ = false;   // the cursor's column is known: see `strict`
    bool in_run_ = false;  // characters came, with only colours and character sets since
    int moves_ = 0, colour_changes_ = 0;
    Drawn drawn_{{}, TermPen{}};  // as cleared in the default colours
};

// The screen of `capture-pane -p -e` output: one line a row, the pen carried from line to line
// as tmux writes it; rows and columns the capture leaves out are blank in the default colours.
TerminalModel parse_capture(std::string_view capture, int rows, int columns);

}  // namespace test
