/*
 * Drives character::edit_text_field with scripted keys and checks three things: the buffer it
 * leaves, the cells on the shared host::text_screen and the cursor. run_field prepares the buffer
 * and the drawn field, runs the edit under test::run_scripted and hands back both the run and the
 * buffer. The edit ends on Enter, so the tests append that key to their lists and check that the
 * script did not run dry before they look at results. The first test judges the final state, while
 * the other two compare the frames kept for successive keys.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "character/sheet.h"
#include "host/keys.h"
#include "host/text_screen.h"
#include "screen/kit.h"
#include "support/scripted_run.h"

namespace {

using host::Key;
using host::plain_key;

constexpr std::uint16_t field_row = 8, field_column = 23;

std::vector<Key> typed(const std::string& text) {
    std::vector<Key> keys;
    // Going through an unsigned byte makes '\x82' key code 130, not a negative number where char
    // is signed.
    for (const char c : text) keys.push_back(plain_key(static_cast<std::uint8_t>(c)));
    return keys;
}

// Lets the case tables join named keys and typed text in one expression. The left side is taken by
// value, so the caller's vector stays as it was.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct FieldRun {
    test::ScriptedRun run;
    std::array<char, 24> text;
};

// Edits `start` in a buffer whose bytes behind the terminator are 'X', so a missing
// terminator shows.
FieldRun run_field(const std::string& start, std::uint16_t max_length,
                   const std::vector<Key>& keys) {
    // 24 bytes hold the largest max_length used here, 23, plus the terminator. A longer start
    // would overrun the array.
    std::array<char, 24> text;
    text.fill('X');
    // The extra byte copies the terminator too; the bytes after it stay 'X'.
    std::memcpy(text.data(), start.c_str(), start.size() + 1);
    auto run = test::run_scripted(keys, [&] {
        screen::hide_cursor();
        // The editor is given no colour, so the field is drawn first in 0x5E and the tests expect
        // edited cells to keep that attribute.
        screen::print_at(field_row, field_column, 0x5E, start);
        character::edit_text_field(text.data(), field_row, field_column, max_length);
    });
    return {std::move(run), text};
}

TEST(TextField, KeepsExactlyTheCharactersLeftAndTyped) {
    const Key bs = host::key_backspace;
    struct Case {
        const char* start;
        std::uint16_t max_length;
        std::vector<Key> keys;
        const char* text;
    };
    for (const auto& [start, max_length, keys, text] : {
             Case{"", 9, typed("Wren"), "Wren"}, Case{"", 9, typed("abcdefghijk"), "abcdefghi"},
             Case{"ABCDEFGHI", 9, typed("x"), "ABCDEFGHI"},
             Case{"ABCD", 23, typed("efg"), "ABCDefg"},
             Case{"ABCD", 9, std::vector{bs, bs} + typed("xyz"), "ABxyz"},
             Case{"ABCDEFGHI", 9, std::vector{bs} + typed("yz"), "ABCDEFGHy"},
             Case{"", 9, {bs}, ""}, Case{"AB", 9, {bs, bs, bs}, ""},
             Case{"AB", 9, std::vector{bs, bs, bs} + typed("c"), "c"},
             Case{"", 3, typed(" \x82\xff!"), " \x82\xff"},  // 32 to 255 are characters
         }) {
        auto [run, result] = run_field(start, max_length, keys + std::vector{host::key_enter});
        ASSERT_FALSE(run.ran_out_of_keys) << start;
        const std::size_t length = std::strlen(text);
        EXPECT_EQ(std::string(result.data()), text) << start << " +" << keys.size();
        EXPECT_EQ(result[length], '\0');
        // What is on screen is the text followed by blanks, all in the bar's colours.
        const auto& screen = host::text_screen;
        // Runs over the longer of the old and new text. For "AB" erased to nothing the new length
        // is 0, yet two cells must have turned blank.
        for (std::size_t i = 0; i < std::max<std::size_t>(std::strlen(start), length); ++i) {
            const auto& cell = screen.at(field_row, field_column + static_cast<int>(i));
            EXPECT_EQ(cell.character, i < length ? static_cast<std::uint8_t>(text[i]) : ' ')
                << start << " cell " << i;
            EXPECT_EQ(cell.attribute, 0x5E) << start << " cell " << i;
        }
        EXPECT_FALSE(screen.cursor.visible);
    }
}

// Key{13, true}, Key{8, true} and Key{'a', true} carry the codes of Enter, Backspace and a letter
// but are marked extended, so the editor must look at the flag as well as the code.
TEST(TextField, IgnoresExtendedKeysAndOtherControlCodes) {
    for (const Key key :
         {host::key_esc, host::key_tab, plain_key(0x01), plain_key(0x1A), plain_key(0x0A),
          host::key_up, host::key_left, host::key_right, host::key_delete, host::key_f10,
          Key{13, true}, Key{8, true}, Key{'a', true}, host::key_ctrl_s, host::key_alt_0}) {
        auto [run, result] = run_field("Wren", 9, {key, host::key_enter});
        ASSERT_FALSE(run.ran_out_of_keys) << int{key.code};
        // One frame per key read: the first shows the screen before the key under test, the second
        // the screen before Enter. An edit ended by the key would leave just one.
        const auto frames = run.key_frames();
        ASSERT_EQ(frames.size(), 2u) << int{key.code};  // the key did not end the editing
        EXPECT_EQ(frames[1].screen, frames[0].screen) << int{key.code};
        EXPECT_STREQ(result.data(), "Wren") << int{key.code};
    }
}

TEST(TextField, EachKeyRedrawsOnlyItsCellsAndTheCursorFollows) {
    struct Step {
        Key key;
        int first, count;  // columns that may change, from the field's start
        int cursor;        // the cursor's column after the key, from the field's start
    };
    // The text goes "We", "Wea", "We", "W", "Wb", "Wbc"; then d is refused because the limit is 3,
    // and Esc changes nothing. In a full field the cursor stands just behind the last character,
    // at offset 3.
    const std::vector<Step> steps = {
        {plain_key('a'), 0, 3, 3}, {host::key_backspace, 2, 1, 2}, {host::key_backspace, 1, 1, 1},
        {plain_key('b'), 0, 2, 2}, {plain_key('c'), 0, 3, 3},      {plain_key('d'), 0, 4, 3},
        {host::key_esc, 0, 0, 3},
    };
    std::vector<Key> keys;
    for (const Step& step : steps) keys.push_back(step.key);
    auto [run, result] = run_field("We", 3, keys + std::vector{host::key_enter});
    ASSERT_FALSE(run.ran_out_of_keys);
    const auto frames = run.key_frames();
    ASSERT_EQ(frames.size(), steps.size() + 1);
    EXPECT_TRUE(frames[0].screen.cursor.visible);
    EXPECT_EQ(frames[0].screen.cursor.column, field_column + 2);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        // frames[k] was taken before step k and frames[k + 1] after it, which is why the closing
        // Enter is needed to see the last step.
        const auto& before = frames[k].screen;
        const auto& after = frames[k + 1].screen;
        for (int i = 0; i < host::screen_cells; ++i) {
            const int row = i / host::screen_columns, column = i % host::screen_columns;
            const bool may = row == field_row && column >= field_column + steps[k].first &&
                             column < field_column + steps[k].first + steps[k].count;
            if (!may) {
                EXPECT_EQ(before.at(row, column), after.at(row, column))
                    << "step " << k << " column " << column;
            }
        }
        EXPECT_TRUE(after.cursor.visible) << k;
        EXPECT_EQ(after.cursor.row, field_row) << k;
        EXPECT_EQ(after.cursor.column, field_column + steps[k].cursor) << k;
    }
    EXPECT_STREQ(result.data(), "Wbc");
    // Frame 2 follows the first backspace: the a is gone and its cell is a blank in the field's
    // colour.
    EXPECT_EQ(test::row_text(frames[2].screen, field_row, field_column, 3), "We ");
    EXPECT_EQ(frames[2].screen.at(field_row, field_column + 2).attribute, 0x5E);
    EXPECT_FALSE(host::text_screen.cursor.visible);
}

}  // namespace
