// A small model of a terminal: it takes the bytes a terminal is sent and keeps the cells, the
// pen and the cursor. Strict, for the terminal host's tests, it fails the test on any byte it
// does not expect; lenient, for what tmux captures of a pane, it skips what it does not know.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <iosfwd>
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

// A cell's text: UTF-8, combining marks included; empty right of a wide glyph. Held in the cell
// itself, so that cells are copied and compared without the heap; a mark past its room is
// dropped.
class Glyph {
  public:
    static constexpr std::size_t room = 23;

    constexpr Glyph() = default;
    constexpr Glyph(std::string_view text) : size_(static_cast<std::uint8_t>(cut(text))) {
        for (std::size_t k = 0; k < size_; ++k) bytes_[k] = text[k];
    }
    constexpr Glyph(const char* text) : Glyph(std::string_view(text)) {}
    Glyph(const std::string& text) : Glyph(std::string_view(text)) {}

    constexpr std::string_view text() const { return {bytes_.data(), size_}; }
    constexpr operator std::string_view() const { return text(); }
    constexpr bool empty() const { return size_ == 0; }
    // False, with the glyph as it was, when `c` does not fit.
    bool append(char32_t c);

    // One for each kind of text, so that none needs a conversion to be chosen. Past its size a
    // glyph's bytes are all zero, so two glyphs compare whole, a word at a time.
    friend constexpr bool operator==(const Glyph& a, const Glyph& b) {
        const auto x = std::bit_cast<std::array<std::uint64_t, 3>>(a);
        const auto y = std::bit_cast<std::array<std::uint64_t, 3>>(b);
        return x[0] == y[0] && x[1] == y[1] && x[2] == y[2];
    }
    friend constexpr bool operator==(const Glyph& a, std::string_view b) { return a.text() == b; }
    friend constexpr bool operator==(const Glyph& a, const char* b) { return a.text() == b; }
    friend bool operator==(const Glyph& a, const std::string& b) { return a.text() == b; }

  private:
    // As much of `text` as fits, in whole characters.
    static constexpr std::size_t cut(std::string_view text) {
        std::size_t size = text.size() < room ? text.size() : room;
        while (size < text.size() && size > 0 &&
               (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) {
            --size;
        }
        return size;
    }

    std::array<char, room> bytes_{};
    std::uint8_t size_ = 0;
};

static_assert(sizeof(Glyph) == 24, "a glyph compares as three words");

std::ostream& operator<<(std::ostream& out, const Glyph& glyph);

struct TermCell {
    Glyph glyph = " ";
    TermPen pen;
    friend bool operator==(const TermCell&, const TermCell&) = default;
};

// One character as the cell's glyph text.
Glyph glyph_of(char32_t c);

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
    // + column, and whether the whole terminal was cleared before them, and in which pen. They
    // are swapped into `into`, whose memory the model then takes for the next list, so that a
    // caller taking them frame after frame makes neither list anew.
    struct Drawn {
        std::vector<int> cells;
        std::optional<TermPen> cleared_in;
    };
    void take_drawn(Drawn& into);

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
    void glyph(char32_t c, Glyph text);  // `text`: the character as it came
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
    // An SGR sequence's parameters, flat: each one's value and subparameters stand in
    // `sgr_values_` from its entry in `sgr_starts_`. Kept from sequence to sequence for their
    // memory.
    std::vector<int> sgr_values_;
    std::vector<std::size_t> sgr_starts_;
};

// The screen of `capture-pane -p -e` output: one line a row, the pen carried from line to line
// as tmux writes it; rows and columns the capture leaves out are blank in the default colours.
TerminalModel parse_capture(std::string_view capture, int rows, int columns);

}  // namespace test
