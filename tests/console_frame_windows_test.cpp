/*
 * Covers the steps that turn a TextScreen into console output: changed_cells finds the rectangle
 * that differs from the screen last shown, console_cells turns a rectangle into glyphs with
 * attributes, and cursor_percent gives the cursor's height. Rectangles are top, left, bottom,
 * right, counted from 0 with both ends included.
 */
#include <gtest/gtest.h>

#include "host/windows/console_frame.h"

namespace {

using host::CellRectangle;

TEST(ConsoleFrame, OnlyTheRectangleThatChangedIsSent) {
    host::TextScreen shown{};
    // With no earlier screen to compare with, all 25 rows of 80 columns are sent.
    EXPECT_EQ(host::changed_cells(nullptr, shown), (CellRectangle{0, 0, 24, 79}));
    EXPECT_EQ(host::changed_cells(&shown, shown), std::nullopt);

    host::TextScreen now = shown;
    now.at(3, 7).character = 'x';
    EXPECT_EQ(host::changed_cells(&shown, now), (CellRectangle{3, 7, 3, 7}));
    now.at(20, 2).attribute = 0x5E;  // a colour alone is a change too
    // One rectangle has to hold both changes, (3, 7) and (20, 2), so it also takes in unchanged
    // cells between them.
    EXPECT_EQ(host::changed_cells(&shown, now), (CellRectangle{3, 2, 20, 7}));
    now.at(10, 79).character = 'y';
    EXPECT_EQ(host::changed_cells(&shown, now), (CellRectangle{3, 2, 20, 79}));

    host::TextScreen moved = shown;
    moved.cursor.row = 5;  // the cursor is not a cell
    EXPECT_EQ(host::changed_cells(&shown, moved), std::nullopt);
}

TEST(ConsoleFrame, CellsAreTheirGlyphsAndTheirAttributeAsItIs) {
    host::TextScreen screen{};
    struct Case {
        std::uint8_t character, attribute;
        char16_t glyph;
    };
    // Characters are CP437 codes, so 0x01 and 0x7F are pictures, not control codes, and 0x00 is a
    // blank. Attributes of 0x80 and up must come through with their top bit.
    const Case cases[] = {
        {'A', 0x07, u'A'},  {0x00, 0x70, u' '}, {0x01, 0x1F, u'☺'}, {0xC4, 0x71, u'─'},
        {0xFA, 0x5E, u'·'}, {0x7F, 0x07, u'⌂'}, {0x82, 0x9E, u'é'}, {0xDB, 0xFF, u'█'},
    };
    int column = 0;
    for (const Case& c : cases) screen.at(4, column++) = {c.character, c.attribute};
    // After the loop `column` is one past the last cell filled; the right edge is inclusive, hence
    // the - 1.
    const auto cells = host::console_cells(screen, {4, 0, 4, column - 1});
    ASSERT_EQ(cells.size(), std::size(cases));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i], (host::ConsoleCell{cases[i].glyph, cases[i].attribute})) << i;
    }
}

TEST(ConsoleFrame, ARectangleComesRowByRow) {
    host::TextScreen screen{};
    screen.at(1, 1).character = 'a';
    screen.at(1, 2).character = 'b';
    screen.at(2, 1).character = 'c';
    screen.at(2, 2).character = 'd';
    const auto cells = host::console_cells(screen, {1, 1, 2, 2});
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].glyph, u'a');
    EXPECT_EQ(cells[1].glyph, u'b');
    EXPECT_EQ(cells[2].glyph, u'c');
    EXPECT_EQ(cells[3].glyph, u'd');
}

TEST(ConsoleFrame, TheCursorsSizeFollowsItsShape) {
    struct Case {
        std::uint8_t start, end;
        std::uint32_t percent;
    };
    // The height is the number of lines out of eight, rounded down: 3 to 7 is five lines, 62.5, so
    // 62. A start below the end, 7 to 2, gives the same 12 as a single line.
    for (const auto [start, end, percent] :
         {Case{6, 7, 25}, Case{0, 7, 100}, Case{7, 7, 12}, Case{3, 7, 62}, Case{7, 2, 12}}) {
        host::Cursor cursor{};
        cursor.start_line = start;
        cursor.end_line = end;
        EXPECT_EQ(host::cursor_percent(cursor), percent) << int{start} << "-" << int{end};
    }
}

}  // namespace
