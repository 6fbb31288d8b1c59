/*
 * Drives the text-mode screen routines against a screen held in memory and compares cells, colours
 * and the cursor with what each call should leave. The screen, the stack of open windows,
 * kit_error and the window memory limit are globals, so a test that draws first calls
 * test::reset_machine. The window tests take copies of the whole screen and expect them back as
 * windows close in reverse order. The last test feeds scripted keys and mouse events to the key
 * readers instead.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "host/text_screen.h"
#include "screen/keyboard.h"
#include "screen/kit.h"
#include "support/scripted_run.h"

namespace {

using host::text_screen;

// A screen where every cell differs from its neighbours, so a wrong restore shows.
void fill_pattern() {
    // The moduli are primes, so the pair of character and attribute repeats only after 251 * 127 =
    // 31877 cells, far more than the screen has. Cell 251 has character 0 like cell 0, but
    // attribute 124.
    for (int i = 0; i < host::screen_cells; ++i) {
        text_screen.cells[static_cast<std::size_t>(i)] =
            host::Cell{static_cast<std::uint8_t>(i % 251), static_cast<std::uint8_t>(i % 127)};
    }
}

// Each copy holds the cursor as well as the cells, so closing a window has to restore both.
TEST(ScreenKitWindows, NestAndPutBackExactlyWhatLayBeneath) {
    test::reset_machine();
    fill_pattern();
    screen::set_cursor(3, 9);
    const host::TextScreen before = text_screen;

    // The corners are top, left, bottom and right, both ends included, then come the box type, the
    // border colour and the interior colour. The cursor goes to the first interior cell, here 8 +
    // 1 and 4 + 1.
    ASSERT_EQ(screen::open_window(8, 4, 13, 32, 0, 0x71, 0x70), 1);
    EXPECT_EQ(text_screen.cursor.row, 9);
    EXPECT_EQ(text_screen.cursor.column, 5);
    // Moves the cursor off its opening place, so that closing the second window must bring back
    // 10, 12 and not 9, 5.
    screen::set_cursor(10, 12);
    const host::TextScreen with_one = text_screen;

    // This window covers the first one completely. Closing it must therefore redraw the first
    // window, not the pattern below.
    ASSERT_EQ(screen::open_window(7, 4, 23, 75, 0, 0x71, 0x71), 1);
    EXPECT_EQ(screen::open_window_count(), 2);
    screen::close_window();
    EXPECT_EQ(text_screen, with_one);  // the cursor too
    screen::close_window();
    EXPECT_EQ(text_screen, before);
    EXPECT_EQ(screen::kit_error, screen::kit_ok);

    // One close too many reports an error and leaves the screen alone.
    screen::close_window();
    EXPECT_EQ(screen::kit_error, screen::kit_no_window);
    EXPECT_EQ(text_screen, before);
}

TEST(ScreenKitWindows, DrawTheBorderAndBlankTheInterior) {
    test::reset_machine();
    ASSERT_EQ(screen::open_window(8, 4, 13, 32, 0, 0x71, 0x70), 1);
    // Columns 4 to 32 make 29 cells, border included; the interior is the 27 cells from 5 to 31.
    EXPECT_EQ(test::row_text(text_screen, 8, 4, 29), "┌───────────────────────────┐");
    EXPECT_EQ(test::row_text(text_screen, 10, 4, 29), "│                           │");
    EXPECT_EQ(test::row_text(text_screen, 13, 4, 29), "└───────────────────────────┘");
    EXPECT_EQ(test::row_attribute(text_screen, 8, 4, 29), 0x71);
    EXPECT_EQ(text_screen.at(10, 4).attribute, 0x71);
    EXPECT_EQ(test::row_attribute(text_screen, 10, 5, 27), 0x70);
    EXPECT_EQ(text_screen.at(10, 33), (host::Cell{' ', 0x07}));  // no shadow

    // Without a border the interior colour reaches the corners and the cursor starts on the top
    // left cell itself, not one cell further in.
    ASSERT_EQ(screen::open_window(2, 2, 3, 5, 5, 0x71, 0x1E), 1);  // no border
    EXPECT_EQ(test::row_attribute(text_screen, 2, 2, 4), 0x1E);
    EXPECT_EQ(text_screen.cursor.row, 2);
    EXPECT_EQ(text_screen.cursor.column, 2);
}

TEST(ScreenKitWindows, RefusalsSetKitError) {
    struct Case {
        int top, left, bottom, right, box;
        int error;
    };
    // Each case spoils one thing in the valid call 8, 4, 13, 32, 0. Row 25 and column 80 are the
    // first ones off the screen, and the last case leaves a bordered window a single row.
    for (auto [top, left, bottom, right, box, error] : {
             Case{8, 4, 13, 32, 6, screen::kit_bad_box_type},
             Case{8, 4, 13, 32, -1, screen::kit_bad_box_type},
             Case{13, 4, 8, 32, 0, screen::kit_bad_corners},
             Case{8, 32, 13, 4, 0, screen::kit_bad_corners},
             Case{8, 4, 25, 32, 0, screen::kit_bad_corners},
             Case{8, 4, 13, 80, 0, screen::kit_bad_corners},
             Case{-1, 4, 13, 32, 0, screen::kit_bad_corners},
             Case{8, 4, 8, 32, 0, screen::kit_bad_corners},
         }) {
        // Resetting for each case keeps an error or a window of the case before from passing for
        // this one's result.
        test::reset_machine();
        const host::TextScreen before = text_screen;
        EXPECT_EQ(screen::open_window(top, left, bottom, right, box, 0x71, 0x70), 0);
        EXPECT_EQ(screen::kit_error, error) << top << " " << left << " " << box;
        EXPECT_EQ(text_screen, before);
        EXPECT_EQ(screen::open_window_count(), 0);
    }

    test::reset_machine();
    // A limit of 1 still lets the first window open; a second of the same size is refused and the
    // first stays counted.
    screen::limit_window_memory(1);
    EXPECT_EQ(screen::open_window(1, 1, 5, 5, 0, 0x71, 0x70), 1);
    EXPECT_EQ(screen::open_window(1, 1, 5, 5, 0, 0x71, 0x70), 0);
    EXPECT_EQ(screen::kit_error, screen::kit_out_of_memory);
    EXPECT_EQ(screen::open_window_count(), 1);
}

TEST(ScreenKitText, PrintAtRunsOnIntoTheNextRowAndStopsAtTheLastCell) {
    test::reset_machine();
    screen::set_cursor(5, 5);
    // Two letters fit in columns 78 and 79 of row 0, and the other two go on at column 0 of row 1.
    screen::print_at(0, 78, 0x1E, "abcd");
    EXPECT_EQ(test::row_text(text_screen, 0, 78, 2), "ab");
    EXPECT_EQ(test::row_text(text_screen, 1, 0, 2), "cd");
    EXPECT_EQ(text_screen.at(1, 1).attribute, 0x1E);
    EXPECT_EQ(text_screen.cursor.row, 5);  // the cursor does not move

    const host::TextScreen before_end = text_screen;
    // The z has no cell left. It must be dropped, not wrapped round to the top left corner.
    screen::print_at(24, 78, 0x70, "xyz");
    EXPECT_EQ(test::row_text(text_screen, 24, 78, 2), "xy");
    EXPECT_EQ(text_screen.at(0, 0), before_end.at(0, 0));

    const host::TextScreen before_outside = text_screen;
    // A start outside the screen draws nothing, and column 80 is not taken for column 0 of the
    // next row.
    screen::print_at(25, 0, 0x70, "x");
    screen::print_at(-1, 0, 0x70, "x");
    screen::print_at(3, 80, 0x70, "x");
    EXPECT_EQ(text_screen, before_outside);
}

TEST(ScreenKitText, RecolorKeepsCharactersAndLeavesTheCursorAfter) {
    test::reset_machine();
    screen::print_at(9, 6, 0x70, "  Aldric");
    screen::set_cursor(9, 6);
    // Recolouring starts at the cursor and covers columns 6 to 30, so columns 5 and 31 keep 0x07
    // and the cursor ends on 31.
    screen::recolor_cells(0x5E, 25);
    EXPECT_EQ(test::row_attribute(text_screen, 9, 6, 25), 0x5E);
    EXPECT_EQ(text_screen.at(9, 5).attribute, 0x07);
    EXPECT_EQ(text_screen.at(9, 31).attribute, 0x07);
    EXPECT_EQ(test::row_text(text_screen, 9, 6, 8), "  Aldric");
    EXPECT_EQ(text_screen.cursor.column, 31);
    screen::set_cursor(9, 8);
    EXPECT_EQ(screen::read_screen_char(), (host::Cell{'A', 0x5E}));
}

TEST(ScreenKitCursor, HideRemembersTheShapeAndShowGivesItBack) {
    test::reset_machine();
    // A shape unlike the default 6 to 7, so that falling back to the default would show.
    text_screen.cursor.start_line = 0;
    text_screen.cursor.end_line = 13;
    screen::hide_cursor();
    screen::hide_cursor();  // already hidden: remembers nothing new
    EXPECT_FALSE(text_screen.cursor.visible);
    screen::show_cursor();
    EXPECT_TRUE(text_screen.cursor.visible);
    EXPECT_EQ(text_screen.cursor.start_line, 0);
    EXPECT_EQ(text_screen.cursor.end_line, 13);

    // Hidden from the start: the default shape.
    test::reset_machine();
    text_screen.cursor = host::Cursor{0, 0, false, 0, 0};
    screen::hide_cursor();
    screen::show_cursor();
    EXPECT_EQ(text_screen.cursor, (host::Cursor{0, 0, true, 6, 7}));
}

TEST(ScreenKitText, TrimAndFormat) {
    struct Trim {
        const char* before;
        const char* after;
    };
    // Blanks are the space and the characters from tab to carriage return. Byte 0xFF, negative
    // where char is signed, and backspace stay, as does a leading space; a text of blanks alone
    // becomes empty.
    for (auto [before, after] :
         {Trim{"Aldric   ", "Aldric"}, Trim{"   ", ""}, Trim{"", ""}, Trim{"a\t\n\v\f\r ", "a"},
          Trim{"b\xff", "b\xff"}, Trim{"c\x08", "c\x08"}, Trim{" d", " d"}}) {
        // The zero fill supplies the terminator, which the copy leaves out.
        std::array<char, 24> text{};
        std::copy(before, before + std::strlen(before), text.begin());
        screen::trim_trailing_blanks(text.data());
        EXPECT_STREQ(text.data(), after);
    }

    struct Format {
        unsigned value;
        int width;
        const char* text;
    };
    // The width is a minimum: short numbers are padded on the left, while 1234 keeps its four
    // digits in a width of 3.
    for (auto [value, width, text] :
         {Format{7, 3, "  7"}, Format{99, 3, " 99"}, Format{150, 3, "150"}, Format{0, 3, "  0"},
          Format{1234, 3, "1234"}, Format{5, 1, "5"}}) {
        std::array<char, 8> buffer{};
        screen::format_number(buffer, value, width);
        EXPECT_STREQ(buffer.data(), text);
    }
    std::array<char, 4> small{};
    screen::format_number(small, 65535, 3);  // cut, never past the buffer
    EXPECT_STREQ(small.data(), "655");
}

}  // namespace

namespace {

// The mouse reaches the screens as key_mouse: a click says where, the wheel which way, and a
// window that waits for any key takes a click as one but not a turn of the wheel.
TEST(ScreenKitKeys, ClicksAndTheWheel) {
    using host::MouseAction;
    const host::MouseEvent click{MouseAction::click, 9, 21};
    const host::MouseEvent up{MouseAction::wheel_up, 3, 4};
    const host::MouseEvent down{MouseAction::wheel_down, 3, 4};
    struct Seen {
        std::optional<host::MouseEvent> click;
        int turn;
    };
    std::vector<Seen> seen;
    // Each key_mouse in the script takes the next event from the list at the end, in order.
    test::run_scripted({host::key_mouse, host::key_mouse, host::key_mouse, host::key_up},
                       [&] {
                           for (int i = 0; i < 4; ++i) {
                               screen::read_key();
                               // Both values are noted after every read, since the next read
                               // replaces them.
                               seen.push_back({screen::last_click(), screen::last_wheel_turn()});
                           }
                       },
                       {click, up, down});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].click, click);
    EXPECT_EQ(seen[0].turn, 0);
    EXPECT_EQ(seen[1].click, std::nullopt);
    // Up is -1 and down is 1.
    EXPECT_EQ(seen[1].turn, -1);
    EXPECT_EQ(seen[2].turn, 1);
    EXPECT_EQ(seen[3].click, std::nullopt);  // a key, after the mouse
    EXPECT_EQ(seen[3].turn, 0);

    std::vector<host::Key> taken;
    test::run_scripted({host::key_mouse, host::key_mouse, host::key_mouse, host::key_enter},
                       [&] {
                           // Two calls use up four keys: the first passes over both wheel turns to
                           // the click, the second gets Enter.
                           for (int i = 0; i < 2; ++i) {
                               screen::read_key_or_click();
                               taken.push_back(screen::current_key());
                           }
                       },
                       {up, down, click});
    EXPECT_EQ(taken, (std::vector<host::Key>{host::key_mouse, host::key_enter}));
}

}  // namespace
