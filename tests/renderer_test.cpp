// The renderer: what it sends brings a terminal from the screen it showed to the screen now.
#include "host/terminal/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "host/cp437.h"
#include "support/terminal_colours.h"
#include "support/terminal_model.h"

namespace {

using host::ColourMode;
using host::RenderSettings;
using host::TextScreen;

// The tests that loop over this list run once per mode, so a new mode is not covered by them until
// it is added here.
constexpr std::array<ColourMode, 4> all_modes = {ColourMode::truecolor, ColourMode::palette256,
                                                 ColourMode::ansi16, ColourMode::monochrome};

// The same seed gives the same screen on every platform, since the standard fixes the sequence of
// std::mt19937, so a failure can be repeated from the seed in its trace. Characters and attributes
// span the full 0 to 255, codes that would be control characters included.
TextScreen random_screen(unsigned seed) {
    std::mt19937 random(seed);
    TextScreen screen;
    for (host::Cell& cell : screen.cells) {
        cell.character = static_cast<std::uint8_t>(random() % 256);
        cell.attribute = static_cast<std::uint8_t>(random() % 256);
    }
    // Two numbers per cell have been drawn by now, so the cursor hangs on the order above: another
    // draw before this line would change the cursor of every seed. The remainders keep it inside
    // the 25 by 80 screen.
    screen.cursor.visible = random() % 2 == 0;
    screen.cursor.row = static_cast<int>(random() % 25);
    screen.cursor.column = static_cast<int>(random() % 80);
    return screen;
}

// The cursor is hidden so that the bytes a test expects hold no cursor sequences unless the test
// asks for a cursor itself.
TextScreen filled_screen(std::uint8_t attribute) {
    TextScreen screen;
    for (host::Cell& cell : screen.cells) cell = host::Cell{' ', attribute};
    screen.cursor.visible = false;
    return screen;
}

// The terminal shows the screen at its top-left and black around it.
void expect_shows(const test::TerminalModel& terminal, const TextScreen& screen,
                  const RenderSettings& settings) {
    // The loop runs over the terminal's size, not the screen's, so the margin of a larger terminal
    // is checked too: at 31 by 97, rows 25 to 30 and columns 80 to 96 must be blanks with the pen
    // of attribute 0x00.
    for (int row = 0; row < terminal.rows(); ++row) {
        for (int column = 0; column < terminal.columns(); ++column) {
            test::TermCell want{" ", test::expected_pen(0x00, settings.colours)};
            if (row < host::screen_rows && column < host::screen_columns) {
                const host::Cell cell = screen.at(row, column);
                want.glyph = test::glyph_of(
                    settings.utf8 ? host::cp437_to_unicode[cell.character]
                                  : static_cast<char32_t>(host::cp437_to_ascii(cell.character)));
                want.pen = test::expected_pen(cell.attribute, settings.colours);
            }
            const test::TermCell& got = terminal.at(row, column);
            if (!(got.glyph == want.glyph && got.pen == want.pen)) {
                ADD_FAILURE() << "cell " << row << "," << column << " glyph [" << got.glyph
                              << "] wanted [" << want.glyph << "]";
                // ADD_FAILURE does not leave the function. Without this return, one misplaced run
                // could report up to a failure per cell.
                return;
            }
        }
    }
    EXPECT_EQ(terminal.cursor_visible(), screen.cursor.visible);
    // A hidden cursor's place is not compared, because the renderer sends nothing when only a
    // hidden cursor moves.
    if (screen.cursor.visible) {
        EXPECT_EQ(terminal.cursor_row(), screen.cursor.row);
        EXPECT_EQ(terminal.cursor_column(), screen.cursor.column);
    }
}

TEST(Renderer, FirstFrameDrawsEveryCellAndBlacksTheRest) {
    for (const ColourMode mode : all_modes) {
        for (const bool utf8 : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "mode " << static_cast<int>(mode) << " utf8 " << utf8);
            const RenderSettings settings{mode, utf8};
            const TextScreen screen = random_screen(7);
            test::TerminalModel terminal(31, 97);
            // A null previous screen stands for a terminal whose contents are unknown, so nothing
            // may be left out of the frame.
            terminal.feed(host::render_frame(nullptr, screen, settings));
            expect_shows(terminal, screen, settings);
        }
    }
}

// Frames after the first send only what changed, and the terminal ends up showing the new screen.
TEST(Renderer, ChangesBringTheTerminalToTheNewScreen) {
    for (const ColourMode mode : all_modes) {
        for (unsigned seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(testing::Message()
                         << "mode " << static_cast<int>(mode) << " seed " << seed);
            const RenderSettings settings{mode, true};
            const TextScreen before = random_screen(seed);
            TextScreen after = before;
            std::mt19937 random(seed * 77);
            // From 0 to 39 changes. The number is only an upper bound on the cells that differ: a
            // cell can be picked twice, be given the value it had, or lose both coin tosses below
            // and stay as it was.
            const int changes = static_cast<int>(random() % 40);
            for (int k = 0; k < changes; ++k) {
                host::Cell& cell = after.cells[random() % host::screen_cells];
                if (random() % 2) cell.character = static_cast<std::uint8_t>(random() % 256);
                if (random() % 2) cell.attribute = static_cast<std::uint8_t>(random() % 256);
            }
            // Seeds 1001 to 1030 never meet the 1 to 30 used for the screens, so the new cursor is
            // drawn independently of the old one and may move, appear or vanish.
            after.cursor = random_screen(seed + 1000).cursor;
            test::TerminalModel terminal(25, 80);
            terminal.feed(host::render_frame(nullptr, before, settings));
            // The count runs on from the first frame, so it is noted here and taken off below.
            const int moves_before = terminal.moves();
            terminal.feed(host::render_frame(&before, after, settings));
            expect_shows(terminal, after, settings);
            // Each changed cell may cost one move at most, and neighbours can share one. With 39
            // changes the second frame may hold 40 moves.
            EXPECT_LE(terminal.moves() - moves_before, changes + 1);  // + the cursor's
        }
    }
}

// The result must be wholly empty: even a needless hiding and showing of the cursor would fail.
TEST(Renderer, AnUnchangedScreenSendsNothing) {
    const TextScreen screen = random_screen(3);
    EXPECT_EQ(host::render_frame(&screen, screen, {}), "");
}

// Exact bytes on a grey-on-black screen in 16 colours, cursor hidden throughout.
TEST(Renderer, SendsOnlyTheChangedCells) {
    // Rows and columns count from zero here but from one in the bytes, so row 3, column 5 is
    // reached with 4;6.
    struct Change {
        int row, column;
        host::Cell cell;
    };
    struct Case {
        std::vector<Change> changes;
        const char* bytes;
    };
    // Attribute 0x07 is sent as 37;40 and 0x5E as 93;45, bright yellow on magenta. The first pen
    // of a frame starts with a reset, 0; a later one in the same frame does not. Redrawing the
    // one-cell gap costs one byte against six for a move, while the 34 cells between columns 5 and
    // 40 are cheaper to jump.
    for (const auto& [changes, bytes] : {
             Case{{{3, 5, {'x', 0x07}}}, "\x1b[4;6H\x1b[0;37;40mx"},
             Case{{{3, 5, {'x', 0x07}}, {3, 6, {'y', 0x07}}}, "\x1b[4;6H\x1b[0;37;40mxy"},
             // a gap shorter than a move is drawn again
             Case{{{3, 5, {'x', 0x07}}, {3, 7, {'y', 0x07}}}, "\x1b[4;6H\x1b[0;37;40mx y"},
             Case{{{3, 5, {'x', 0x07}}, {3, 40, {'y', 0x07}}},
                  "\x1b[4;6H\x1b[0;37;40mx\x1b[4;41Hy"},
             Case{{{3, 5, {'x', 0x5E}}, {3, 6, {'y', 0x07}}},
                  "\x1b[4;6H\x1b[0;93;45mx\x1b[37;40my"},
             Case{{{0, 0, {' ', 0x5E}}}, "\x1b[1;1H\x1b[0;93;45m "},
             Case{{{24, 79, {0xC4, 0x07}}}, "\x1b[25;80H\x1b[0;37;40m\xe2\x94\x80"},
             Case{{{0, 0, {0x00, 0x07}}}, ""},  // 0x00 shows as a blank, as ' ' did
         }) {
        const TextScreen before = filled_screen(0x07);
        TextScreen after = before;
        for (const auto& [row, column, cell] : changes) after.at(row, column) = cell;
        EXPECT_EQ(host::render_frame(&before, after, {ColourMode::ansi16, true}), bytes);
    }
}

TEST(Renderer, CharactersAreTheirUnicodeGlyphsNeverControlCodes) {
    struct Case {
        std::uint8_t code;
        char32_t utf8_glyph;
        char ascii_glyph;
    };
    TextScreen screen = filled_screen(0x07);
    for (int code = 0; code < 256; ++code) {
        // The codes fill rows 0 to 3 in reading order: 0x9B is 155, so it stands at row 1, column
        // 75.
        screen.at(code / 80, code % 80).character = static_cast<std::uint8_t>(code);
    }
    for (const bool utf8 : {true, false}) {
        test::TerminalModel terminal(25, 80);  // fails the test on any control code
        const std::string bytes = host::render_frame(nullptr, screen, {ColourMode::ansi16, utf8});
        terminal.feed(bytes);
        // The glyphs are spelled out here rather than taken from the host's tables, which
        // expect_shows relies on, so a wrong entry for one of these codes shows.
        for (const auto [code, utf8_glyph, ascii_glyph] : {
                 Case{0x00, U' ', ' '},
                 Case{0x01, U'☺', '?'},
                 Case{0x0A, U'◙', '?'},
                 Case{0x1B, U'←', '<'},
                 Case{0x7F, U'⌂', '?'},
                 Case{0x82, U'é', '?'},
                 Case{0x9B, U'¢', '?'},
                 Case{0xC4, U'─', '-'},
                 Case{0xB3, U'│', '|'},
                 Case{0xDA, U'┌', '+'},
                 Case{0xDB, U'█', '#'},
                 Case{0xFA, U'·', '.'},
                 Case{'A', U'A', 'A'},
             }) {
            EXPECT_EQ(terminal.at(code / 80, code % 80).glyph,
                      test::glyph_of(utf8 ? utf8_glyph : static_cast<char32_t>(ascii_glyph)))
                << "code " << std::hex << int{code} << " utf8 " << utf8;
        }
        if (!utf8) {
            // Without UTF-8 only Esc and printable ASCII may be sent. The cast matters where char
            // is signed: a byte from 0x80 up would be negative there and pass the second check.
            for (const char c : bytes) EXPECT_GE(static_cast<unsigned char>(c), 0x1B);
            for (const char c : bytes) EXPECT_LT(static_cast<unsigned char>(c), 0x7F);
        }
    }
}

TEST(Renderer, CursorAtTheEndOfTheFrame) {
    struct Place {
        bool visible;
        int row, column;
        std::uint8_t start_line;
    };
    struct Case {
        Place was, is;
        const char* bytes;
    };
    for (const auto& [was, is, bytes] : {
             Case{{false, 0, 0, 6}, {false, 5, 10, 6}, ""},
             Case{{false, 0, 0, 6}, {true, 5, 10, 6}, "\x1b[6;11H\x1b[3 q\x1b[?25h"},
             Case{{false, 0, 0, 6}, {true, 5, 10, 0}, "\x1b[6;11H\x1b[1 q\x1b[?25h"},
             Case{{true, 5, 10, 6}, {true, 5, 11, 6}, "\x1b[6;12H"},
             Case{{true, 5, 10, 6}, {true, 5, 10, 6}, ""},
             Case{{true, 5, 10, 6}, {true, 5, 10, 0}, "\x1b[1 q"},
             Case{{true, 5, 10, 6}, {false, 5, 10, 6}, "\x1b[?25l"},
         }) {
        TextScreen before = filled_screen(0x07);
        TextScreen after = before;
        before.cursor = {was.row, was.column, was.visible, was.start_line, 7};
        after.cursor = {is.row, is.column, is.visible, is.start_line, 7};
        EXPECT_EQ(host::render_frame(&before, after, {}), bytes);
    }
}

// A visible cursor is hidden while cells are drawn, then put back where the screen has it.
TEST(Renderer, VisibleCursorComesBackAfterTheCells) {
    TextScreen before = filled_screen(0x07);
    before.cursor = {2, 2, true, 6, 7};
    TextScreen after = before;
    after.at(10, 10).character = 'x';
    const std::string bytes = host::render_frame(&before, after, {});
    EXPECT_TRUE(bytes.starts_with("\x1b[?25l"));
    // The cursor's own place did not change, but drawing at row 10 moved the terminal's cursor
    // away, so the move back is needed. No shape comes between the move and the showing.
    EXPECT_TRUE(bytes.ends_with("\x1b[3;3H\x1b[?25h"));
}

TEST(Renderer, TooSmallSaysSoOnOneLine) {
    struct Case {
        host::TerminalSize size;
        const char* says;
    };
    for (const auto& [size, says] : {
             // Sizes are given as rows, columns, but the message names columns first. The full
             // sentence has 51 characters and fits 60 columns; at 20 the short form takes its
             // place, and at 8 that is cut to the width.
             Case{{20, 60}, "Terminal too small (60 x 20): fenedit needs 80 x 25"},
             Case{{25, 79}, "Terminal too small (79 x 25): fenedit needs 80 x 25"},
             Case{{5, 20}, "80x25 needed"},
             Case{{5, 8}, "80x25 ne"},
         }) {
        test::TerminalModel terminal(size.rows, size.columns);
        terminal.feed(host::render_too_small(size, {}));
        std::string text = terminal.row_text(0);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        EXPECT_EQ(text, says);
        // Text that wrapped would start again at column 0, so looking at that one column of the
        // lower rows is enough to catch it.
        for (int row = 1; row < size.rows; ++row) EXPECT_EQ(terminal.at(row, 0).glyph, " ");
        EXPECT_FALSE(terminal.cursor_visible());
    }
    // Both limits are inclusive: one row or one column short is refused, and exactly 25 by 80 is
    // enough.
    EXPECT_FALSE(host::holds_screen({24, 80}));
    EXPECT_FALSE(host::holds_screen({25, 79}));
    EXPECT_TRUE(host::holds_screen({25, 80}));
    EXPECT_TRUE(host::holds_screen({60, 200}));
}

}  // namespace
