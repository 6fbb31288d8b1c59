// The terminal model the host's tests and the end-to-end captures share: what each mode takes.
#include "support/terminal_model.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using test::TermColour;
using test::TerminalModel;

TEST(TerminalModel, StrictFailsOnWhatTheHostNeverSendsWhereLenientSkipsIt) {
    struct Case {
        const char* bytes;  // after a move to the top-left
        const char* failure;
        const char* lenient_row;  // row 0 as the lenient model shows it
    };
    for (const auto& [bytes, failure, lenient_row] : {
             Case{"ab\x1b[2K", "unexpected sequence", "ab  "},
             Case{"a\x1b]0;title\x07z", "no CSI", "az  "},
             Case{"a\x01z", "control code", "az  "},
             Case{"\x1b[22ma", "unexpected SGR", "a   "},
             Case{"\x1b[38:5:1ma", "colon form", "a   "},
             Case{"\x1b[38;7ma", "broken extended colour", "a   "},
             Case{"a\xff", "no UTF-8", "a\u00ff  "},  // a stray byte stands for itself
             Case{"a\x1b[1;3", "unfinished", "a   "},
         }) {
        const std::string input = std::string("\x1b[1;1H") + bytes;
        TerminalModel strict(1, 4);
        EXPECT_NONFATAL_FAILURE(strict.feed(input), failure);
        TerminalModel lenient(1, 4, TerminalModel::lenient);
        lenient.feed(input);
        EXPECT_EQ(lenient.row_text(0), lenient_row) << bytes;
    }
}

TEST(TerminalModel, StrictNeedsAnAbsoluteMoveBeforeTextAndKeepsToTheScreen) {
    TerminalModel unplaced(2, 3);
    EXPECT_NONFATAL_FAILURE(unplaced.feed("x"), "before an absolute cursor move");
    TerminalModel outside(2, 3);
    EXPECT_NONFATAL_FAILURE(outside.feed("\x1b[3;1Hx"), "outside the terminal");
    TerminalModel no_wrap(2, 3);
    no_wrap.feed("\x1b[1;2Habcd");  // the last column is drawn over
    EXPECT_EQ(no_wrap.text(), " ad\n   \n");
}

// The column is known after a move and ASCII; a backspace moves back one from there, and text
// may go on from where it left the cursor. After a character that might be drawn wide it is not.
TEST(TerminalModel, StrictKnowsTheColumnOnlyAfterAMoveAndAscii) {
    TerminalModel typed(1, 6);
    typed.feed("\x1b[1;2Hab\x1b[?25hc\b\bX");
    EXPECT_EQ(typed.row_text(0), " aXc  ");
    EXPECT_EQ(typed.cursor_column(), 3);
    TerminalModel wide(1, 6);
    EXPECT_NONFATAL_FAILURE(wide.feed("\x1b[1;1H\xc3\xa9\x1b[?25hx"), "before an absolute");
    TerminalModel back(1, 6);
    EXPECT_NONFATAL_FAILURE(back.feed("\x1b[1;1H\xe2\x98\xba\b"), "backspace");
    TerminalModel cleared(1, 6);
    EXPECT_NONFATAL_FAILURE(cleared.feed("\x1b[1;1H\x1b[2Jx"), "before an absolute");
}

TEST(TerminalModel, PenAndGlyphsOfBothModes) {
    TerminalModel strict(1, 3);
    strict.feed("\x1b[1;1H\x1b[0;1;5;38;2;1;2;3;48;5;200m☺\x1b[0;7;93;41m·");
    EXPECT_EQ(strict.at(0, 0).glyph, "☺");
    EXPECT_EQ(strict.at(0, 0).pen.fg, (TermColour{TermColour::rgb, 0x010203}));
    EXPECT_EQ(strict.at(0, 0).pen.bg, (TermColour{TermColour::indexed, 200}));
    EXPECT_TRUE(strict.at(0, 0).pen.bold && strict.at(0, 0).pen.blink);
    EXPECT_EQ(strict.at(0, 1).pen.fg, (TermColour{TermColour::indexed, 11}));
    EXPECT_EQ(strict.at(0, 1).pen.bg, (TermColour{TermColour::indexed, 1}));
    EXPECT_TRUE(strict.at(0, 1).pen.reverse);
    EXPECT_FALSE(strict.at(0, 1).pen.bold);
    EXPECT_EQ(strict.colour_changes(), 2);
    EXPECT_EQ(strict.moves(), 1);

    // tmux's forms: colon subparameters, the ends of bold and reverse, the default colours.
    const TerminalModel captured =
        test::parse_capture("\x1b[1;7;38:2::9:8:7;104mA\x1b[22;27;39;49mB\nC", 2, 3);
    EXPECT_EQ(captured.at(0, 0).pen.fg, (TermColour{TermColour::rgb, 0x090807}));
    EXPECT_EQ(captured.at(0, 0).pen.bg, (TermColour{TermColour::indexed, 12}));
    EXPECT_TRUE(captured.at(0, 0).pen.bold && captured.at(0, 0).pen.reverse);
    EXPECT_EQ(captured.at(0, 1).pen, test::TermPen{});
    EXPECT_EQ(captured.at(1, 0).glyph, "C");
    EXPECT_EQ(captured.at(1, 0).pen, test::TermPen{});
}

// A glyph lives in the cell, with room for a character and its marks; what does not fit is cut
// in whole characters, and the next cell is not disturbed.
TEST(TerminalModel, AGlyphKeepsWhatFitsInWholeCharacters) {
    std::string marks;
    for (int k = 0; k < 11; ++k) marks += "\u0301";  // two bytes each
    const TerminalModel captured = test::parse_capture("e" + marks + "\u0301\u0301x", 1, 3);
    EXPECT_EQ(captured.at(0, 0).glyph, "e" + marks);
    EXPECT_EQ(captured.at(0, 1).glyph, "x");

    EXPECT_EQ(test::Glyph("ab" + marks), "ab" + marks.substr(0, 20));  // not half a mark
    test::Glyph full("a" + marks);
    EXPECT_FALSE(full.append(U'\u0301'));
    EXPECT_EQ(full, "a" + marks);
    EXPECT_TRUE(test::Glyph("b").append(U'\u0301'));
}

TEST(TerminalModel, GlyphsCompareByTheirWholeText) {
    const test::Glyph ab("ab");
    EXPECT_EQ(ab, test::Glyph("ab"));
    EXPECT_NE(ab, test::Glyph("a"));
    EXPECT_NE(ab, test::Glyph("ac"));
    EXPECT_NE(test::Glyph(""), test::Glyph(" "));
    EXPECT_EQ(ab, std::string("ab"));
    EXPECT_NE(ab, std::string_view("abc"));
    EXPECT_EQ(test::glyph_of(U'☺'), "☺");
}

// The cells drawn come a frame at a time; the list taken keeps its memory for the next.
TEST(TerminalModel, TakesTheCellsDrawnFrameByFrame) {
    TerminalModel terminal(2, 4);
    TerminalModel::Drawn drawn;
    terminal.feed("\x1b[2J\x1b[2;2Hab");
    terminal.take_drawn(drawn);
    EXPECT_EQ(drawn.cells, (std::vector<int>{5, 6}));
    EXPECT_EQ(drawn.cleared_in, test::TermPen{});
    terminal.feed("\x1b[1;4Hc");
    terminal.take_drawn(drawn);
    EXPECT_EQ(drawn.cells, (std::vector<int>{3}));
    EXPECT_FALSE(drawn.cleared_in);
    terminal.take_drawn(drawn);
    EXPECT_TRUE(drawn.cells.empty());
}

}  // namespace
