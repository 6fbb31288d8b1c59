// The renderer against the terminal model on any run of screens: the bytes of each frame,
// applied to the terminal as the last frame left it, make it show the new screen, and nothing
// in them is a byte the terminal model does not expect.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/cp437.h"
#include "host/terminal/renderer.h"
#include "support/terminal_colours.h"
#include "support/terminal_model.h"

namespace {

[[noreturn]] void fail(const char* what, int row = -1, int column = -1) {
    std::fprintf(stderr, "render_frame: %s (row %d, column %d)\n", what, row, column);
    std::abort();
}

// In plain ASCII a box line shows as a single line, the rest as its look-alike.
constexpr std::u32string_view single_lines = U"─│┌┐└┘├┤┬┴┼";

bool box_line(char32_t c) {
    return c >= U'─' && c <= U'╿';
}

// What each terminal cell should show: the glyph of each code and the pen of each attribute,
// worked out once for each of the settings.
class Expected {
  public:
    explicit Expected(const host::RenderSettings& settings) {
        for (int k = 0; k < 256; ++k) {
            const auto code = static_cast<std::size_t>(k);
            const char32_t c = host::cp437_to_unicode[code];
            glyphs_[code] = test::glyph_of(c);
            if (settings.charset != host::Charset::utf8 && !box_line(c)) {
                glyphs_[code] = test::glyph_of(
                    static_cast<char32_t>(host::cp437_to_ascii(static_cast<std::uint8_t>(k))));
            }
            // A double line may be drawn as any single one.
            any_line_[code] = settings.charset != host::Charset::utf8 && box_line(c) &&
                              single_lines.find(c) == std::u32string_view::npos;
            pens_[code] = test::expected_pen(static_cast<std::uint8_t>(k), settings.colours);
        }
        for (std::size_t k = 0; k < single_lines.size(); ++k) {
            lines_[k] = test::glyph_of(single_lines[k]);
        }
        for (std::size_t k = 0; k < 256; ++k) {
            blank_[k] = glyphs_[k] == " ";
            black_pen_[k] = pens_[k] == pens_[0];
        }
        black_ = test::TermCell{" ", pens_[0]};
    }

    // The terminal's cell at `row`, `column` against the screen from its row `top_row` at the
    // top-left, black everywhere else.
    void check(const test::TerminalModel& terminal, const host::TextScreen& screen, int top_row,
               int row, int column) const {
        const test::TermCell& got = terminal.at(row, column);
        if (row + top_row >= host::screen_rows || column >= host::screen_columns) {
            if (!(got == black_)) fail("a cell outside the screen is not black", row, column);
            return;
        }
        const host::Cell cell = screen.at(row + top_row, column);
        const bool glyph_right = any_line_[cell.character] ? std::find(lines_.begin(), lines_.end(),
                                                                       got.glyph) != lines_.end()
                                                           : got.glyph == glyphs_[cell.character];
        if (!glyph_right) fail("a cell shows another character", row, column);
        if (!(got.pen == pens_[cell.attribute])) fail("a cell shows other colours", row, column);
    }

    bool black_blank(host::Cell cell) const {
        return blank_[cell.character] && black_pen_[cell.attribute];
    }
    const test::TermPen& black() const { return pens_[0]; }

  private:
    std::array<std::string, 256> glyphs_;
    std::array<test::TermPen, 256> pens_;
    std::array<bool, 256> any_line_{};
    std::array<std::string, single_lines.size()> lines_;
    std::array<bool, 256> blank_{}, black_pen_{};  // by code, by attribute
    test::TermCell black_;
};

const Expected& expected_for(const host::RenderSettings& settings) {
    static std::array<std::optional<Expected>, 8> made;
    auto& entry = made[static_cast<std::size_t>(static_cast<int>(settings.colours) * 2 +
                                                (settings.charset == host::Charset::utf8))];
    if (!entry) entry.emplace(settings);
    return *entry;
}

// The terminal shows `now` after a frame: each cell the frame drew, and each cell that changed
// since the last frame, or after a clear (in black) each that is not a black blank. The rest
// showed what it should already. And the cursor.
void expect_shows(test::TerminalModel& terminal, const Expected& expected,
                  const std::vector<int>& changed, const host::TextScreen& now, int top_row) {
    if (terminal.line_drawing()) fail("a frame ends in the line-drawing set");
    const test::TerminalModel::Drawn drawn = terminal.take_drawn();
    for (const int cell : drawn.cells) {
        expected.check(terminal, now, top_row, cell / terminal.columns(),
                       cell % terminal.columns());
    }
    auto check_screen_cell = [&](int cell) {
        const int row = cell / host::screen_columns;
        if (row >= top_row) {
            expected.check(terminal, now, top_row, row - top_row, cell % host::screen_columns);
        }
    };
    if (drawn.cleared_in) {
        if (!(*drawn.cleared_in == expected.black())) fail("the terminal is cleared in a colour");
        for (int cell = 0; cell < host::screen_cells; ++cell) {
            if (!expected.black_blank(now.cells[static_cast<std::size_t>(cell)])) {
                check_screen_cell(cell);
            }
        }
    } else {
        for (const int cell : changed) check_screen_cell(cell);
    }
    // A cursor on a row left out stands on the terminal's top row.
    if (terminal.cursor_visible() != now.cursor.visible) fail("the cursor's visibility");
    if (now.cursor.visible && (terminal.cursor_row() != std::max(now.cursor.row - top_row, 0) ||
                               terminal.cursor_column() != now.cursor.column)) {
        fail("the cursor is elsewhere", terminal.cursor_row(), terminal.cursor_column());
    }
}

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return next_ == size_; }
    std::uint8_t byte() { return next_ < size_ ? data_[next_++] : 0; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t next_ = 0;
};

constexpr host::ColourMode modes[] = {host::ColourMode::truecolor, host::ColourMode::palette256,
                                      host::ColourMode::ansi16, host::ColourMode::monochrome};

}  // namespace

// The input: a settings byte (colour mode, UTF-8 or ASCII, a terminal up to 3 rows and columns
// larger than the screen, or of 24 rows without the screen's top row), then frames: a count of
// changed cells, each as position, character and attribute, and the cursor (row, column, visible
// and shape), up to eight frames.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const std::uint8_t setup = in.byte();
    const host::RenderSettings settings{
        modes[setup & 3], (setup & 4) == 0 ? host::Charset::utf8 : host::Charset::ascii};
    testing::TestPartResultArray failures;
    testing::ScopedFakeTestPartResultReporter reporter(&failures);
    const bool short_terminal = (setup & 0x80) != 0;
    // One terminal of each size, made anew for each input without taking its memory again.
    static std::array<std::optional<test::TerminalModel>, 32> terminals;
    auto& made = terminals[short_terminal ? 16 + (setup >> 5 & 3) : (setup >> 3 & 15)];
    if (!made) {
        made.emplace(short_terminal ? host::screen_rows - 1 : host::screen_rows + (setup >> 3 & 3),
                     host::screen_columns + (setup >> 5 & 3));
    }
    test::TerminalModel& terminal = *made;
    terminal.reset();
    host::TerminalState state;
    state.top_row = short_terminal ? 1 : 0;
    const Expected& expected = expected_for(settings);
    host::TextScreen shown;
    bool first = true;
    // A few frames per input: more inputs in the same time, each of its own kind.
    for (int frame = 0; frame < 8 && !in.empty(); ++frame) {
        host::TextScreen now = shown;
        std::vector<int> changed;
        const int changes = in.byte();
        for (int k = 0; k < changes && !in.empty(); ++k) {
            const int high = in.byte();
            const int position = (high << 8 | in.byte()) % host::screen_cells;
            changed.push_back(position);
            host::Cell& cell = now.cells[static_cast<std::size_t>(position)];
            cell.character = in.byte();
            cell.attribute = in.byte();
        }
        now.cursor.row = in.byte() % host::screen_rows;
        now.cursor.column = in.byte() % host::screen_columns;
        const std::uint8_t cursor = in.byte();
        now.cursor.visible = (cursor & 1) != 0;
        now.cursor.start_line = static_cast<std::uint8_t>(cursor >> 1 & 7);
        terminal.feed(host::render_frame(first ? nullptr : &shown, now, settings, state));
        for (int i = 0; i < failures.size(); ++i) {
            std::fprintf(stderr, "%s\n", failures.GetTestPartResult(i).message());
        }
        if (failures.size() > 0) fail("the terminal model refused the frame's bytes");
        expect_shows(terminal, expected, changed, now, state.top_row);
        shown = now;
        first = false;
    }
    return 0;
}
