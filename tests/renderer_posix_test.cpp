// The renderer: what it sends brings a terminal from the screen it showed to the screen now.
#include "host/terminal/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <random>
#include <string>

#include "host/cp437.h"
#include "support/locales.h"
#include "support/terminal_colours.h"
#include "support/terminal_model.h"

namespace {

using host::Charset;
using host::ColourMode;
using host::RenderSettings;
using host::TextScreen;

constexpr std::array<ColourMode, 4> all_modes = {ColourMode::truecolor, ColourMode::palette256,
                                                 ColourMode::ansi16, ColourMode::monochrome};

TextScreen random_screen(unsigned seed) {
    std::mt19937 random(seed);
    TextScreen screen;
    for (host::Cell& cell : screen.cells) {
        cell.character = static_cast<std::uint8_t>(random() % 256);
        cell.attribute = static_cast<std::uint8_t>(random() % 256);
    }
    screen.cursor.visible = random() % 2 == 0;
    screen.cursor.row = static_cast<int>(random() % 25);
    screen.cursor.column = static_cast<int>(random() % 80);
    return screen;
}

TextScreen filled_screen(std::uint8_t attribute) {
    TextScreen screen;
    for (host::Cell& cell : screen.cells) cell = host::Cell{' ', attribute};
    screen.cursor.visible = false;
    return screen;
}

bool box_line(char32_t c) {
    return c >= U'─' && c <= U'╿';
}

// In plain ASCII every box line is drawn as a single line; the rest as look-alikes.
bool ascii_shows(const test::Glyph& got, std::uint8_t code) {
    const char32_t c = host::cp437_to_unicode[code];
    if (!box_line(c))
        return got == test::glyph_of(static_cast<char32_t>(host::cp437_to_ascii(code)));
    if (std::u32string_view(U"─│┌┐└┘├┤┬┴┼").find(c) != std::u32string_view::npos) {
        return got == test::glyph_of(c);
    }
    for (const char32_t line : std::u32string_view(U"─│┌┐└┘├┤┬┴┼")) {
        if (got == test::glyph_of(line)) return true;
    }
    return false;
}

// The terminal shows the screen from its row `top_row` at its top-left, and black around it.
void expect_shows(const test::TerminalModel& terminal, const TextScreen& screen,
                  const RenderSettings& settings, int top_row = 0) {
    EXPECT_FALSE(terminal.line_drawing()) << "a frame ends in the ordinary character set";
    for (int row = 0; row < terminal.rows(); ++row) {
        for (int column = 0; column < terminal.columns(); ++column) {
            const int screen_row = row + top_row;
            test::TermCell want{" ", test::expected_pen(0x00, settings.colours)};
            const test::TermCell& got = terminal.at(row, column);
            bool glyph_right = got.glyph == want.glyph;
            if (screen_row < host::screen_rows && column < host::screen_columns) {
                const host::Cell cell = screen.at(screen_row, column);
                want.glyph = test::glyph_of(host::cp437_to_unicode[cell.character]);
                want.pen = test::expected_pen(cell.attribute, settings.colours);
                glyph_right = settings.charset == Charset::utf8
                                  ? got.glyph == want.glyph
                                  : ascii_shows(got.glyph, cell.character);
            }
            if (!(glyph_right && test::looks_as(got.pen, want.pen, got.glyph == " "))) {
                ADD_FAILURE() << "cell " << row << "," << column << " glyph [" << got.glyph
                              << "] wanted [" << want.glyph << "]";
                return;
            }
        }
    }
    // A cursor on a row left out stands on the terminal's top row.
    EXPECT_EQ(terminal.cursor_visible(), screen.cursor.visible);
    if (screen.cursor.visible) {
        EXPECT_EQ(terminal.cursor_row(), std::max(screen.cursor.row - top_row, 0));
        EXPECT_EQ(terminal.cursor_column(), screen.cursor.column);
    }
}

TEST(Renderer, FirstFrameDrawsEveryCellAndBlacksTheRest) {
    for (const ColourMode mode : all_modes) {
        for (const Charset charset : {Charset::utf8, Charset::ascii}) {
            SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << " charset "
                                            << static_cast<int>(charset));
            const RenderSettings settings{mode, charset};
            const TextScreen screen = random_screen(7);
            test::TerminalModel terminal(31, 97);
            // as a frame cut short in the line-drawing set left it
            if (charset == Charset::ascii) terminal.feed("\x1b(0");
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
            const RenderSettings settings{mode, seed % 2 ? Charset::utf8 : Charset::ascii};
            const TextScreen before = random_screen(seed);
            TextScreen after = before;
            std::mt19937 random(seed * 77);
            const int changes = static_cast<int>(random() % 40);
            for (int k = 0; k < changes; ++k) {
                host::Cell& cell = after.cells[random() % host::screen_cells];
                if (random() % 2) cell.character = static_cast<std::uint8_t>(random() % 256);
                if (random() % 2) cell.attribute = static_cast<std::uint8_t>(random() % 256);
            }
            after.cursor = random_screen(seed + 1000).cursor;
            test::TerminalModel terminal(25, 80);
            host::TerminalState state;
            terminal.feed(host::render_frame(nullptr, before, settings, state));
            const int moves_before = terminal.moves();
            terminal.feed(host::render_frame(&before, after, settings, state));
            expect_shows(terminal, after, settings);
            EXPECT_LE(terminal.moves() - moves_before, changes + 1);  // + the cursor's
        }
    }
}

TEST(Renderer, AnUnchangedScreenSendsNothing) {
    const TextScreen screen = random_screen(3);
    EXPECT_EQ(host::render_frame(&screen, screen, {}), "");
}

// Exact bytes on a grey-on-black screen in 16 colours, cursor hidden throughout.
TEST(Renderer, SendsOnlyTheChangedCells) {
    struct Change {
        int row, column;
        host::Cell cell;
    };
    struct Case {
        std::vector<Change> changes;
        const char* bytes;
    };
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
        EXPECT_EQ(host::render_frame(&before, after, {ColourMode::ansi16}), bytes);
    }
}

// A gap of unchanged cells between two changed ones is drawn over where that costs no more
// than the move past it, and jumped where it costs more: around the length at which both cost
// the same, on both sides of the column where a move takes one digit more, and for a gap in
// another colour, whose two colour changes count too.
TEST(Renderer, GapsAroundWhereMovingAndRedrawingCostTheSame) {
    struct Case {
        int first, gap;
        std::uint8_t gap_attribute;
    };
    const auto move = [](int row, int column) {
        return std::string("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) +
                           "H")
            .size();
    };
    constexpr int row = 4;
    for (const auto& [first, gap, gap_attribute] : {
             Case{0, 5, 0x17},
             Case{0, 6, 0x17},
             Case{0, 7, 0x17},  // a move to column 8: 6
             Case{1, 6, 0x17},
             Case{1, 7, 0x17},
             Case{1, 8, 0x17},  // to column 10: 7
             Case{2, 6, 0x17},
             Case{2, 7, 0x17},
             Case{2, 8, 0x17},
             Case{60, 6, 0x17},
             Case{60, 7, 0x17},
             Case{60, 8, 0x17},
             // 'x' on 0x1E: ESC [ 9 3 m and ESC [ 3 7 m around the gap's characters
             Case{10, 0, 0x1E},
             Case{10, 1, 0x1E},
             Case{10, 2, 0x1E},
             Case{10, 3, 0x1E},
         }) {
        SCOPED_TRACE(testing::Message() << first << " " << gap << " " << int{gap_attribute});
        TextScreen before = filled_screen(0x17);
        for (int k = 0; k < gap; ++k) before.at(row, first + 1 + k) = {'x', gap_attribute};
        TextScreen after = before;
        const int second = first + 1 + gap;
        after.at(row, first) = {'A', 0x17};
        after.at(row, second) = {'B', 0x17};
        host::TerminalState state;
        test::TerminalModel terminal(25, 80);
        const RenderSettings settings{ColourMode::ansi16};
        terminal.feed(host::render_frame(nullptr, before, settings, state));
        terminal.feed("\x1b[0;37;44m");  // the changed cells' own colours
        state.pen = 0x17;
        const std::string frame = host::render_frame(&before, after, settings, state);
        const bool other_colour = gap > 0 && gap_attribute != 0x17;
        const std::size_t colours = other_colour ? 2 * std::string("\x1b[93m").size() : 0;
        const std::size_t drawn_over = static_cast<std::size_t>(gap) + colours;
        EXPECT_EQ(frame.size(), move(row, first) + 1 + std::min(drawn_over, move(row, second)) + 1)
            << testing::PrintToString(frame);
        terminal.feed(frame);
        expect_shows(terminal, after, settings);
    }
}

// The colour the last frame left the terminal in is not sent again; a change sends only what
// differs from it.
TEST(Renderer, ThePenCarriesOverFromFrameToFrame) {
    struct Case {
        std::uint8_t pen;
        host::Cell cell;
        const char* bytes;
    };
    for (const auto& [pen, cell, bytes] : {
             Case{0x07, {'x', 0x07}, "\x1b[4;6Hx"},
             Case{0x5E, {'x', 0x5E}, "\x1b[4;6Hx"},
             Case{0x5E, {'x', 0x07}, "\x1b[4;6H\x1b[37;40mx"},
             Case{0x07, {'x', 0x87}, "\x1b[4;6H\x1b[5mx"},
         }) {
        const TextScreen before = filled_screen(0x00);
        TextScreen after = before;
        after.at(3, 5) = cell;
        host::TerminalState state;
        state.pen = pen;
        state.cursor = before.cursor;
        EXPECT_EQ(host::render_frame(&before, after, {ColourMode::ansi16}, state), bytes);
        EXPECT_EQ(state.pen, cell.attribute);
    }
    // Frame after frame through one state: the second sends no colour at all.
    TextScreen screen = filled_screen(0x07);
    host::TerminalState state;
    host::render_frame(nullptr, screen, {ColourMode::truecolor}, state);
    TextScreen next = screen;
    next.at(10, 25) = {'9', 0x5E};
    EXPECT_EQ(host::render_frame(&screen, next, {ColourMode::truecolor}, state),
              "\x1b[11;26H\x1b[38;2;255;255;85;48;2;170;0;170m9");
    screen = next;
    next.at(10, 25).character = '8';
    EXPECT_EQ(host::render_frame(&screen, next, {ColourMode::truecolor}, state), "\x1b[11;26H8");
}

// On a terminal of 24 rows the screen's top row is left out and the rest moves up one.
TEST(Renderer, TopRowLeftOut) {
    for (const ColourMode mode : all_modes) {
        const RenderSettings settings{mode};
        TextScreen before = random_screen(11);
        before.cursor = {0, 5, true, 6, 7};  // on the row left out: on the terminal's top row
        host::TerminalState state;
        state.top_row = 1;
        test::TerminalModel terminal(24, 80);
        terminal.feed(host::render_frame(nullptr, before, settings, state));
        expect_shows(terminal, before, settings, 1);

        TextScreen after = before;
        after.at(0, 3) = {'!', 0x4F};  // left out: sends nothing
        EXPECT_EQ(host::render_frame(&before, after, settings, state), "");
        before = after;
        after.at(24, 79) = {'Z', 0x1F};
        after.at(1, 0) = {'A', 0x1F};
        after.cursor = {12, 40, true, 6, 7};
        terminal.feed(host::render_frame(&before, after, settings, state));
        expect_shows(terminal, after, settings, 1);
    }
}

TEST(Renderer, CharactersAreTheirUnicodeGlyphsNeverControlCodes) {
    struct Case {
        std::uint8_t code;
        char32_t utf8_glyph;
        char32_t ascii_glyph;  // box lines through the line-drawing set, single lines only
    };
    TextScreen screen = filled_screen(0x07);
    for (int code = 0; code < 256; ++code) {
        screen.at(code / 80, code % 80).character = static_cast<std::uint8_t>(code);
    }
    for (const Charset charset : {Charset::utf8, Charset::ascii}) {
        test::TerminalModel terminal(25, 80);  // fails the test on any control code
        const std::string bytes =
            host::render_frame(nullptr, screen, {ColourMode::ansi16, charset});
        terminal.feed(bytes);
        EXPECT_FALSE(terminal.line_drawing());
        for (const auto [code, utf8_glyph, ascii_glyph] : {
                 Case{0x00, U' ', U' '}, Case{0x01, U'☺', U'?'}, Case{0x0A, U'◙', U'?'},
                 Case{0x1B, U'←', U'<'}, Case{0x7F, U'⌂', U'?'}, Case{0x82, U'é', U'?'},
                 Case{0x9B, U'¢', U'?'}, Case{0xC4, U'─', U'─'}, Case{0xB3, U'│', U'│'},
                 Case{0xDA, U'┌', U'┌'}, Case{0xCD, U'═', U'─'}, Case{0xBA, U'║', U'│'},
                 Case{0xC9, U'╔', U'┌'}, Case{0xBC, U'╝', U'┘'}, Case{0xCE, U'╬', U'┼'},
                 Case{0xB5, U'╡', U'┤'}, Case{0xD1, U'╤', U'┬'}, Case{0xDB, U'█', U'#'},
                 Case{0xFA, U'·', U'.'}, Case{'A', U'A', U'A'},  Case{'q', U'q', U'q'},
             }) {
            EXPECT_EQ(terminal.at(code / 80, code % 80).glyph,
                      test::glyph_of(charset == Charset::utf8 ? utf8_glyph : ascii_glyph))
                << "code " << std::hex << int{code} << " charset " << static_cast<int>(charset);
        }
        if (charset == Charset::ascii) {
            for (const char c : bytes) EXPECT_GE(static_cast<unsigned char>(c), 0x1B);
            for (const char c : bytes) EXPECT_LT(static_cast<unsigned char>(c), 0x7F);
        }
    }
}

// In the locale's own character set each glyph it has is written in it; the C library says
// which. C.UTF-8 has them all, the C locale none beyond ASCII.
TEST(Renderer, TheLocalesCharacterSet) {
    const std::string was = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    const host::GlyphTable& utf8_locale = host::glyph_table(Charset::locale);
    EXPECT_EQ(utf8_locale[0x82], (host::Glyph{"\xc3\xa9", false}));      // é
    EXPECT_EQ(utf8_locale[0xFA], (host::Glyph{"\xc2\xb7", false}));      // ·
    EXPECT_EQ(utf8_locale[0x01], (host::Glyph{"\xe2\x98\xba", false}));  // ☺
    EXPECT_EQ(utf8_locale[0xDB], (host::Glyph{"\xe2\x96\x88", false}));  // █
    EXPECT_EQ(utf8_locale['A'], (host::Glyph{"A", false}));
    std::setlocale(LC_CTYPE, "C");
    const host::GlyphTable& c_locale = host::glyph_table(Charset::locale);
    EXPECT_EQ(c_locale[0x82], (host::Glyph{"?", false}));
    EXPECT_EQ(c_locale[0xCD], (host::Glyph{"q", true}));
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(c_locale[static_cast<std::size_t>(code)],
                  host::glyph_table(Charset::ascii)[static_cast<std::size_t>(code)])
            << code;
    }
    std::setlocale(LC_CTYPE, was.c_str());
}

// Bytes 0x80 to 0x9F are controls only where the locale's set has C1 there: KOI8-R has box
// and block glyphs and ° there, ISO-8859-1 its C1 controls.
TEST(Renderer, KoiEightHasGlyphsWhereLatinOneHasControls) {
    {
        const test::ScopedLocale koi8("KOI8-R");
        if (!koi8.ok()) GTEST_SKIP() << koi8.problem();
        const host::GlyphTable& table = host::glyph_table(Charset::locale);
        EXPECT_EQ(table[0xC4], (host::Glyph{"\x80", false}));  // ─
        EXPECT_EQ(table[0xDB], (host::Glyph{"\x8d", false}));  // █
        EXPECT_EQ(table[0xB0], (host::Glyph{"\x90", false}));  // ░
        EXPECT_EQ(table[0xDF], (host::Glyph{"\x8b", false}));  // ▀
        EXPECT_EQ(table[0xF8], (host::Glyph{"\x9c", false}));  // °
        EXPECT_EQ(table[0xCD], (host::Glyph{"\xa0", false}));  // ═
    }
    const test::ScopedLocale latin1("ISO-8859-1");
    if (!latin1.ok()) GTEST_SKIP() << latin1.problem();
    const host::GlyphTable& table = host::glyph_table(Charset::locale);
    EXPECT_EQ(table[0xF8], (host::Glyph{"\xb0", false}));  // °
    EXPECT_EQ(table[0xC4], (host::Glyph{"q", true}));      // not in Latin-1: line drawing
    for (const host::Glyph& glyph : table) {
        const auto first = static_cast<unsigned char>(glyph.bytes.front());
        EXPECT_FALSE(glyph.bytes.size() == 1 && first >= 0x80 && first < 0xA0) << glyph.bytes;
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
    EXPECT_TRUE(bytes.ends_with("\x1b[3;3H\x1b[?25h"));
}

// Typing into a name and Backspace change the cell at the visible cursor: the character alone
// goes, from where the cursor stands, and the cursor stays shown. Anything else takes the
// ordinary way, with an absolute move.
TEST(Renderer, ACellAtTheVisibleCursorIsSentFromThere) {
    struct Case {
        const char* what;
        int column;  // the changed cell, on the cursor's row 8
        host::Cell cell;
        int cursor_after;   // the cursor's column afterwards, from 27
        const char* bytes;  // in 16 colours from a pen of 0x5E
    };
    for (const auto& [what, column, cell, cursor_after, bytes] : {
             Case{"typed", 27, {'x', 0x5E}, 28, "x"},
             Case{"Backspace", 26, {' ', 0x5E}, 26, "\b \b"},
             Case{"typed in another colour", 27, {'x', 0x07}, 28, "\x1b[37;40mx"},
             Case{"cursor stays", 27, {'x', 0x5E}, 27, "x\b"},
             Case{"cursor elsewhere", 27, {'x', 0x5E}, 40, "x\x1b[9;41H"},
             // é might be drawn wide, so where the cursor ends is not known
             Case{"not ASCII",
                  27,
                  {0x82, 0x5E},
                  28,
                  "\x1b[?25l\x1b[9;28H\xc3\xa9\x1b[9;29H\x1b[?25h"},
             Case{"away from the cursor",
                  30,
                  {'x', 0x5E},
                  31,
                  "\x1b[?25l\x1b[9;31Hx\x1b[9;32H\x1b[?25h"},
         }) {
        SCOPED_TRACE(what);
        TextScreen before = filled_screen(0x5E);
        before.at(8, 26).character = 'a';  // typed before
        before.cursor = {8, 27, true, 6, 7};
        TextScreen after = before;
        after.at(8, column) = cell;
        after.cursor.column = cursor_after;
        for (const ColourMode mode : all_modes) {
            const RenderSettings settings{mode};
            test::TerminalModel terminal(25, 80);
            host::TerminalState state;
            terminal.feed(host::render_frame(nullptr, before, settings, state));
            const std::string frame = host::render_frame(&before, after, settings, state);
            if (mode == ColourMode::ansi16) {
                EXPECT_EQ(frame, bytes);
            }
            terminal.feed(frame);
            expect_shows(terminal, after, settings);
        }
    }
}

// Typing on to the last column, whose character leaves the cursor on it (no autowrap).
TEST(Renderer, TypingIntoTheLastColumn) {
    TextScreen screen = filled_screen(0x5E);
    screen.cursor = {3, 77, true, 6, 7};
    test::TerminalModel terminal(25, 80);
    host::TerminalState state;
    const RenderSettings settings{ColourMode::ansi16};
    terminal.feed(host::render_frame(nullptr, screen, settings, state));
    for (const int column : {77, 78, 79}) {
        TextScreen next = screen;
        next.at(3, column).character = 'a';
        next.cursor.column = std::min(column + 1, 79);
        terminal.feed(host::render_frame(&screen, next, settings, state));
        expect_shows(terminal, next, settings);
        screen = next;
    }
}

// A bar moving either way takes one colour change, the least it can: the row that gets the bar
// first, in the bar's pen the terminal holds, then the row it left. The value changed under the
// bar next changes the colour back.
TEST(Renderer, ABarMovingEitherWayTakesOneColourChange) {
    TextScreen sheet = filled_screen(0x71);
    for (int column = 23; column < 32; ++column) sheet.at(10, column).attribute = 0x5E;
    const std::string blanks(9, ' ');
    for (const int step : {1, -1}) {
        SCOPED_TRACE(step);
        for (const ColourMode mode : all_modes) {
            SCOPED_TRACE(static_cast<int>(mode));
            const RenderSettings settings{mode};
            host::TerminalState state;
            test::TerminalModel terminal(25, 80);
            terminal.feed(host::render_frame(nullptr, sheet, settings, state));
            TextScreen moved = filled_screen(0x71);
            for (int column = 23; column < 32; ++column) {
                moved.at(10 + step, column).attribute = 0x5E;
            }
            state.pen = 0x5E;  // as the bar's last value left it
            terminal.feed(host::sgr_for(0x5E, mode));
            const int changes_before = terminal.colour_changes();
            const std::string bar = host::render_frame(&sheet, moved, settings, state);
            terminal.feed(bar);
            expect_shows(terminal, moved, settings);
            EXPECT_EQ(terminal.colour_changes() - changes_before, 1);
            if (mode == ColourMode::ansi16) {
                EXPECT_EQ(bar, "\x1b[" + std::to_string(11 + step) + ";24H" + blanks +
                                   "\x1b[11;24H\x1b[34;47m" + blanks);
            }
            TextScreen changed = moved;
            changed.at(10 + step, 24).character = '7';
            const std::string frame = host::render_frame(&moved, changed, settings, state);
            if (mode == ColourMode::ansi16) {
                EXPECT_EQ(frame, "\x1b[" + std::to_string(11 + step) + ";25H\x1b[93;45m7");
            }
            const int changes_at_value = terminal.colour_changes();
            terminal.feed(frame);
            expect_shows(terminal, changed, settings);
            EXPECT_EQ(terminal.colour_changes() - changes_at_value, 1);
        }
    }
}

TEST(Renderer, TooSmallSaysSoOnOneLine) {
    struct Case {
        host::TerminalSize size;
        const char* says;
    };
    for (const auto& [size, says] : {
             Case{{25, 79}, "Terminal too small (79 x 25): fenedit needs 80 x 24; Esc quits"},
             Case{{5, 20}, "80x24 needed; Esc qu"},
         }) {
        test::TerminalModel terminal(size.rows, size.columns);
        terminal.feed(host::render_too_small(size, {}));
        std::string text = terminal.row_text(0);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        EXPECT_EQ(text, says);
        for (int row = 1; row < size.rows; ++row) EXPECT_EQ(terminal.at(row, 0).glyph, " ");
        EXPECT_FALSE(terminal.cursor_visible());
    }
    EXPECT_FALSE(host::holds_screen({23, 80}));
    EXPECT_TRUE(host::holds_screen({24, 80}));
    EXPECT_FALSE(host::holds_screen({24, 79}));
    EXPECT_FALSE(host::holds_screen({25, 79}));
    EXPECT_TRUE(host::holds_screen({25, 80}));
    EXPECT_TRUE(host::holds_screen({60, 200}));
    EXPECT_EQ(host::first_shown_row({24, 80}), 1);
    EXPECT_EQ(host::first_shown_row({25, 80}), 0);
    EXPECT_EQ(host::first_shown_row({60, 200}), 0);
}

}  // namespace

namespace {

// Around the point where moving past a gap of unchanged cells costs as many bytes as drawing
// them again. A move is ESC [ row ; column H, 4 bytes and the digits of both numbers; a gap of
// blanks in the pen already set costs a byte a cell. Where both cost the same, the gap is drawn:
// the fewest cursor moves.
TEST(Renderer, AGapIsDrawnUpToTheCostOfAMove) {
    struct Case {
        int row, first, gap;
        const char* bytes;  // x at `first`, y `gap` cells after it, on a grey-on-black screen
    };
    for (const auto& [row, first, gap, bytes] : {
             // a move to column 2-9 of row 1 is 6 bytes
             Case{0, 0, 5, "\x1b[1;1H\x1b[0;37;40mx     y"},
             Case{0, 0, 6, "\x1b[1;1H\x1b[0;37;40mx      y"},
             Case{0, 0, 7, "\x1b[1;1H\x1b[0;37;40mx\x1b[1;9Hy"},
             Case{0, 0, 8, "\x1b[1;1H\x1b[0;37;40mx\x1b[1;10Hy"},
             // to column 10-99 of row 4, 7 bytes
             Case{3, 5, 6, "\x1b[4;6H\x1b[0;37;40mx      y"},
             Case{3, 5, 7, "\x1b[4;6H\x1b[0;37;40mx       y"},
             Case{3, 5, 8, "\x1b[4;6H\x1b[0;37;40mx\x1b[4;15Hy"},
             // to column 10-99 of row 11, 8 bytes
             Case{10, 5, 7, "\x1b[11;6H\x1b[0;37;40mx       y"},
             Case{10, 5, 8, "\x1b[11;6H\x1b[0;37;40mx        y"},
             Case{10, 5, 9, "\x1b[11;6H\x1b[0;37;40mx\x1b[11;16Hy"},
         }) {
        SCOPED_TRACE(testing::Message() << "row " << row << " gap " << gap);
        const TextScreen before = filled_screen(0x07);
        TextScreen after = before;
        after.at(row, first) = {'x', 0x07};
        after.at(row, first + 1 + gap) = {'y', 0x07};
        const std::string frame = host::render_frame(&before, after, {ColourMode::ansi16});
        EXPECT_EQ(frame, bytes);
        test::TerminalModel terminal(25, 80);
        terminal.feed(host::render_frame(nullptr, before, {ColourMode::ansi16}));
        terminal.feed(frame);
        expect_shows(terminal, after, {ColourMode::ansi16});
    }
}

}  // namespace
