// The renderer against the terminal model on any run of screens: the bytes of each frame,
// applied to the terminal as the last frame left it, make it show the new screen, and nothing
// in them is a byte the terminal model does not expect.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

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
bool ascii_shows(const std::string& got, std::uint8_t code) {
    const char32_t c = host::cp437_to_unicode[code];
    constexpr std::u32string_view single_lines = U"─│┌┐└┘├┤┬┴┼";
    if (c < U'─' || c > U'╿') {
        return got == test::glyph_of(static_cast<char32_t>(host::cp437_to_ascii(code)));
    }
    if (single_lines.find(c) != std::u32string_view::npos) return got == test::glyph_of(c);
    for (const char32_t line : single_lines) {
        if (got == test::glyph_of(line)) return true;
    }
    return false;
}

// The screen from its row `top_row` at the terminal's top-left, black everywhere else, and the
// cursor.
void expect_shows(const test::TerminalModel& terminal, const host::TextScreen& screen,
                  const host::RenderSettings& settings, int top_row) {
    if (terminal.line_drawing()) fail("a frame ends in the line-drawing set");
    for (int row = 0; row < terminal.rows(); ++row) {
        for (int column = 0; column < terminal.columns(); ++column) {
            test::TermCell want{" ", test::expected_pen(0x00, settings.colours)};
            const test::TermCell& got = terminal.at(row, column);
            bool glyph_right = got.glyph == want.glyph;
            if (row + top_row < host::screen_rows && column < host::screen_columns) {
                const host::Cell cell = screen.at(row + top_row, column);
                want.pen = test::expected_pen(cell.attribute, settings.colours);
                glyph_right =
                    settings.charset == host::Charset::utf8
                        ? got.glyph == test::glyph_of(host::cp437_to_unicode[cell.character])
                        : ascii_shows(got.glyph, cell.character);
            }
            if (!glyph_right) fail("a cell shows another character", row, column);
            if (!(got.pen == want.pen)) fail("a cell shows other colours", row, column);
        }
    }
    // A cursor on a row left out stands on the terminal's top row.
    if (terminal.cursor_visible() != screen.cursor.visible) fail("the cursor's visibility");
    if (screen.cursor.visible &&
        (terminal.cursor_row() != std::max(screen.cursor.row - top_row, 0) ||
         terminal.cursor_column() != screen.cursor.column)) {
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
    test::TerminalModel terminal(
        short_terminal ? host::screen_rows - 1 : host::screen_rows + (setup >> 3 & 3),
        host::screen_columns + (setup >> 5 & 3));
    host::TerminalState state;
    state.top_row = short_terminal ? 1 : 0;
    host::TextScreen shown;
    bool first = true;
    // A few frames per input: more inputs in the same time, each of its own kind.
    for (int frame = 0; frame < 8 && !in.empty(); ++frame) {
        host::TextScreen now = shown;
        const int changes = in.byte();
        for (int k = 0; k < changes && !in.empty(); ++k) {
            const int high = in.byte();
            const int position = (high << 8 | in.byte()) % host::screen_cells;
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
        expect_shows(terminal, now, settings, state.top_row);
        shown = now;
        first = false;
    }
    return 0;
}
