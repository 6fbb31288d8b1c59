// The expected screens of the renderer fuzzer, and the check of each frame against them.
#include "frame_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "host/cp437.h"
#include "support/terminal_colours.h"

namespace fuzz {
namespace {

// In plain ASCII a box line shows as a single line, the rest as its look-alike.
constexpr std::u32string_view single_lines = U"─│┌┐└┘├┤┬┴┼";

bool box_line(char32_t c) {
    return c >= U'─' && c <= U'╿';
}

}  // namespace

[[noreturn]] void fail(const char* what, int row, int column) {
    std::fprintf(stderr, "render_frame: %s (row %d, column %d)\n", what, row, column);
    std::abort();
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
        if (!test::looks_as(got.pen, pens_[cell.attribute], got.glyph == " ")) {
            fail("a cell shows other colours", row, column);
        }
    }

    const test::TermPen& black() const { return pens_[0]; }

  private:
    std::array<test::Glyph, 256> glyphs_;
    std::array<test::TermPen, 256> pens_;
    std::array<bool, 256> any_line_{};
    std::array<test::Glyph, single_lines.size()> lines_;
    test::TermCell black_;
};

const Expected& expected_for(const host::RenderSettings& settings) {
    static std::array<std::optional<Expected>, 8> made;
    auto& entry = made[static_cast<std::size_t>(static_cast<int>(settings.colours) * 2 +
                                                (settings.charset == host::Charset::utf8))];
    if (!entry) entry.emplace(settings);
    return *entry;
}

void expect_shows(test::TerminalModel& terminal, const Expected& expected,
                  const std::vector<int>& changed, const host::TextScreen& now, int top_row) {
    if (terminal.line_drawing()) fail("a frame ends in the line-drawing set");
    static test::TerminalModel::Drawn drawn;  // its memory kept from frame to frame
    terminal.take_drawn(drawn);
    if (drawn.cleared_in) {
        // After a clear every cell is the screen's or black: all of them are looked at.
        if (!(*drawn.cleared_in == expected.black())) fail("the terminal is cleared in a colour");
        for (int row = 0; row < terminal.rows(); ++row) {
            for (int column = 0; column < terminal.columns(); ++column) {
                expected.check(terminal, now, top_row, row, column);
            }
        }
    } else {
        for (const int cell : drawn.cells) {
            expected.check(terminal, now, top_row, cell / terminal.columns(),
                           cell % terminal.columns());
        }
        for (const int cell : changed) {
            const int row = cell / host::screen_columns;
            if (row >= top_row) {
                expected.check(terminal, now, top_row, row - top_row, cell % host::screen_columns);
            }
        }
    }
    // A cursor on a row left out stands on the terminal's top row.
    if (terminal.cursor_visible() != now.cursor.visible) fail("the cursor's visibility");
    if (now.cursor.visible && (terminal.cursor_row() != std::max(now.cursor.row - top_row, 0) ||
                               terminal.cursor_column() != now.cursor.column)) {
        fail("the cursor is elsewhere", terminal.cursor_row(), terminal.cursor_column());
    }
}

}  // namespace fuzz
