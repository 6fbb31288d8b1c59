/*
 * Writes text with ANSI escape sequences through host::console_write and reads the result back
 * from the shared text_screen: characters, colours and cursor. Screen and current colour outlive a
 * write, so the tests call reset_machine before their first one. Sequences count rows and columns
 * from 1, the screen from 0, so ESC[3;5H is at(2, 4).
 */
#include <gtest/gtest.h>

#include <string>

#include "host/console.h"
#include "host/text_screen.h"
#include "support/scripted_run.h"

namespace {

using host::text_screen;

// The attribute holds the background in its high four bits and the foreground in the low ones,
// with 0x08 for bright. ANSI numbers colours in another order: 34, blue, is 1 here, and 33 is 6,
// which bright makes 0x0E.
TEST(ConsoleDriver, ColourCarriesOverFromWriteToWrite) {
    struct Case {
        const char* first;
        const char* second;
        std::uint8_t attribute;
    };
    // In the fourth case 0 goes back to 0x07, 1 adds 0x08 and 44 adds 0x10, giving 0x1F. A
    // sequence without 0 changes only what it names: 47 and then 30 give 0x70.
    for (auto [first, second, attribute] : {
             Case{"\x1b[0;34m", "x", 0x01},
             Case{"\x1b[1;30m", "x", 0x08},
             Case{"\x1b[0;34;47m", "x", 0x71},
             Case{"\x1b[44m", "\x1b[0;1;44mx", 0x1F},
             Case{"\x1b[47m\x1b[30m", "x", 0x70},
             Case{"\x1b[1m", "\x1b[33mx", 0x0E},
             Case{"\x1b[0m", "x", 0x07},
             Case{"\x1b[44m\x1b[37m", "x", 0x17},
             Case{"\x1b[m\x1b[46m", "x", 0x37},
         }) {
        // Without this the x would land one cell further on in each case, and start with the
        // colour of the case before.
        test::reset_machine();
        host::console_write(first);
        host::console_write(second);
        EXPECT_EQ(text_screen.at(0, 0).attribute, attribute) << first << "|" << second;
        EXPECT_EQ(text_screen.at(0, 0).character, 'x');
        EXPECT_EQ(host::console_attribute(), attribute);
    }
}

TEST(ConsoleDriver, PositionsClearsAndStepsBack) {
    test::reset_machine();
    host::console_write("\x1b[3;5Hab\x1b[Dc");
    EXPECT_EQ(text_screen.at(2, 4).character, 'a');
    EXPECT_EQ(text_screen.at(2, 5).character, 'c');  // ESC[D: the c covers the b
    EXPECT_EQ(text_screen.cursor.row, 2);
    EXPECT_EQ(text_screen.cursor.column, 6);

    host::console_write("\x1b[44m\x1b[2J");
    // Clearing fills the screen with blanks in the current colour, here blue behind the default
    // 0x07, and takes the cursor home.
    for (const auto& cell : text_screen.cells) ASSERT_EQ(cell, (host::Cell{' ', 0x17}));
    EXPECT_EQ(text_screen.cursor.row, 0);
    EXPECT_EQ(text_screen.cursor.column, 0);

    host::console_write("\x1b[D\x1b[D");  // never left of column 1
    EXPECT_EQ(text_screen.cursor.column, 0);
}

TEST(ConsoleDriver, ColumnEightyMovesTheCursorToTheNextRow) {
    test::reset_machine();
    // The cursor wraps as soon as the last column is written, not when the next character comes.
    host::console_write("\x1b[2;80Hz");
    EXPECT_EQ(text_screen.at(1, 79).character, 'z');
    EXPECT_EQ(text_screen.cursor.row, 2);
    EXPECT_EQ(text_screen.cursor.column, 0);
    host::console_write("y");
    EXPECT_EQ(text_screen.at(2, 0).character, 'y');
}

TEST(ConsoleDriver, TextRunsOnRowByRowAndScrollsUpAtTheBottom) {
    test::reset_machine();
    // From row 24's last cell: 1 + 80 + 2 characters reach row 25 and then scroll it up once.
    host::console_write("\x1b[24;80H\x1b[44mx" + std::string(80, 'y') + "zz");
    EXPECT_EQ(text_screen.at(22, 79), (host::Cell{'x', 0x17}));  // row 24, scrolled up to 23
    for (int column = 0; column < host::screen_columns; ++column) {
        ASSERT_EQ(text_screen.at(23, column), (host::Cell{'y', 0x17})) << column;
    }
    EXPECT_EQ(test::row_text(text_screen, 24, 0, 3), "zz ");
    EXPECT_EQ(text_screen.at(24, 2), (host::Cell{' ', 0x17}));  // the new row's blanks
    EXPECT_EQ(text_screen.at(24, 79), (host::Cell{' ', 0x17}));
    EXPECT_EQ(text_screen.cursor.row, 24);
    EXPECT_EQ(text_screen.cursor.column, 2);

    // Control bytes inside a run act where they stand, and the run goes on after them.
    host::console_write("\x1b[1;1Habc\bd\re\a\nf");
    // The backspace puts d over c, the return puts e over a, and the bell takes no cell. The
    // newline also goes back to the first column, or f would stand in column 1.
    EXPECT_EQ(test::row_text(text_screen, 0, 0, 3), "ebd");
    EXPECT_EQ(test::row_text(text_screen, 1, 0, 2), "f ");
}

TEST(ConsoleDriver, UnknownSequencesAreSwallowed) {
    test::reset_machine();
    // No byte of either sequence may show up as text, so the q has to be in the first cell.
    host::console_write("\x1b[?25l\x1b[5Aq");
    EXPECT_EQ(test::row_text(text_screen, 0, 0, 2), "q ");
}

}  // namespace
