/*
 * Drives the character sheet with scripted keys and mouse events and checks what it draws, what it
 * leaves in the character globals and how it ends. A typical test writes a save file with known
 * values, runs the sheet on it with a key list that ends in Esc, then compares the recorded
 * screens with sheet_places, with fixed cells or with a whole golden dump. Frame k of a run is the
 * screen as key k is read, before that key acts, so the effect of key k is seen in frame k + 1.
 * The globals still hold the last run's values when the checks read them.
 */
#include "character/sheet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "character/record.h"
#include "flow/program.h"
#include "host/keys.h"
#include "host/text_screen.h"
#include "screen/keyboard.h"
#include "screen/kit.h"
#include "support/real_name.h"
#include "support/record_oracle.h"
#include "support/scripted_run.h"
#include "support/sheet_places.h"
#include "support/temp_directory.h"

namespace {

using host::Key;
using host::plain_key;
using test::sheet_place;
using test::sheet_places;

// Slots count from 0, so other members' records lie before this one, and a sheet that ignored
// party_slot would show their values.
constexpr int golden_slot = 2;

// The 28 values of one member, in the order of character_fields.
using Fields = std::array<std::uint8_t, 28>;

// Element 0 is the age, 1 the sex, 2 to 8 the attributes and 9 to 27 the skills. 25 of the 28
// values are distinct, so swapped fields show in the golden screen. 100, 150 and 255 lie above the
// 99 that the keys stop at and must still be shown as they are.
constexpr Fields golden_fields = {7,  1,  12, 150, 0,  99, 45, 3,  100, 1,   22, 33, 44, 55,
                                  66, 77, 88, 99,  10, 20, 30, 40, 50,  255, 0,  5,  60, 98};

// A save file in a temporary directory. Every member but the one under test holds other values,
// so a record read from the wrong place shows.
class Sheet : public ::testing::Test {
  protected:
    // Builds the whole file in memory and writes it in one go. The size can be given to make a
    // file that is too short; put_member then leaves out any record that would not fit.
    void write_save(int slot, const Fields& fields, const char* nickname, std::size_t size = 2400) {
        // The filler is not zero, so a value read from bytes that no member's field covers does
        // not pass for an empty one.
        std::vector<std::uint8_t> bytes(size, 0x5A);
        for (int k = 0; k < character::party_size; ++k) {
            Fields others{};
            others.fill(static_cast<std::uint8_t>(40 + k));
            put_member(bytes, k, k == slot ? fields : others, k == slot ? nickname : "Other");
        }
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the sheet opens the same path.
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    // Lays one member's values into the file image at the offsets of test::record, which the tests
    // keep apart from the code they check. Bytes of the record that are not set here keep the
    // filler.
    static void put_member(std::vector<std::uint8_t>& bytes, int slot, const Fields& fields,
                           const char* nickname) {
        namespace layout = test::record;
        const std::size_t start = layout::record_of(slot);
        // Without this check a short file would make the writes below run past the end of the
        // vector.
        if (start + layout::member_span > bytes.size()) return;
        bytes[start + layout::age.offset] = fields[0];
        bytes[start + layout::sex.offset] = fields[1];
        // The field is nine bytes padded with zeros. A name of nine characters or more fills it
        // and leaves no terminating zero, and anything beyond nine is cut.
        std::array<std::uint8_t, 9> nick{};
        std::memcpy(nick.data(), nickname, std::min<std::size_t>(std::strlen(nickname), 9));
        std::copy(nick.begin(), nick.end(),
                  bytes.begin() + static_cast<long>(start + layout::nickname.offset));
        // The attributes are stored twice in a record. The second copy gets 0xEE, so a sheet that
        // took its values from there would show 238 for Endurance and not 12.
        for (std::size_t i = 0; i < layout::attributes.width; ++i) {
            bytes[start + layout::attributes.offset + i] = fields[2 + i];
            bytes[start + layout::attributes_copy.offset + i] = 0xEE;  // never read
        }
        // Skills follow the seven attributes in Fields: i = 0 takes element 9, Edged Weapons,
        // which is 1 in the golden values.
        for (std::size_t i = 0; i < layout::skills.width; ++i) {
            bytes[start + layout::skills.offset + i] = fields[9 + i];
        }
    }

    // Pairs the recorded run with what edit_character returned, so a test can take both apart in
    // one structured binding.
    struct SheetRun {
        test::ScriptedRun run;
        bool opened;
    };

    // Runs the sheet for `slot` on the keys, as the roster calls it: the name already cut, the
    // cursor hidden.
    SheetRun run_sheet(const std::vector<Key>& keys, int slot = golden_slot,
                       const char* name = "Aldric Vane",
                       const std::vector<host::MouseEvent>& mouse_events = {}) {
        // Set from inside the scripted function through the reference capture; it stays false if
        // edit_character never returns a result.
        bool opened = false;
        auto run = test::run_scripted(
            keys,
            [&] {
                // The sheet takes its file and its member from these globals, not from arguments,
                // so both must be set before edit_character is called.
                character::save_path = path_;
                character::party_slot = slot;
                // The real name is handed over separately because write_save puts no real name
                // into the file.
                test::hand_over_real_name(name);
                screen::hide_cursor();
                opened = character::edit_character();
            },
            mouse_events);
        return {std::move(run), opened};
    }

    // Must stay declared before path_, whose initializer uses it; members are initialized in the
    // order of their declaration.
    test::TempDir directory_;
    std::string path_ = directory_.inside("PARTY.SAV");
};

// The sheet of member 2 of the fixture just after it opens, over a blank screen: checked cell
// by cell against the frame, the label lines, the legend's colours and the value positions.
const char* const golden_screen =
    R"(                                                                                
                                                                                
                                                                                
                                                                                
                                                                                
                                                                                
                                                                                
    ┌──────────────────────────────────────────────────────────────────────┐    
    │ Nickname       : Wren                       Thrown Weapons    :  55  │    
    │ Real name      : Aldric Vane                Bow Weapons       :  66  │    
    │ Age            :   7                        Missile Device    :  77  │    
    │ Sex            :  Female                    Alchemy           :  88  │    
    │ Endurance      :  12                        Religious Training:  99  │    
    │ Strength       : 150                        Virtue            :  10  │    
    │ Agility        :   0                        Speak Common      :  20  │    
    │ Perception     :  99                        Speak Latin       :  30  │    
    │ Intelligence   :  45                        Read & Write      :  40  │    
    │ Charisma       :   3                        Healing           :  50  │    
    │ Divine Favor   : 100                        Artifice          : 255  │    
    │ Edged Weapons  :   1                        Stealth           :   0  │    
    │ Impact Weapons :  22                        Streetwise        :   5  │    
    │ Flail Weapons  :  33                        Riding            :  60  │    
    │ Polearm Weapons:  44                        Woodwise          :  98  │    
    └────────────────── Esc to quit ─ F10 to save and quit ────────────────┘    
                                                                                
0707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707
0707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707
0707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707
0707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707
0707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707
0707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707
0707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707
0707070771717171717171717171717171717171717171717171717171717171717171717171717171717171717171717171717171717171717171717171717171717171717171717171717107070707
07070707717170707070707070707070707070707070705E5E5E5E5E5E5E5E5E707070707070707070707070707070707070707070707070707070707070707070707070707074747470707107070707
0707070771717070707070707070707070707070707070747474747474747474747470707070707070707070707070707070707070707070707070707070707070707070707074747470707107070707
0707070771717070707070707070707070707070707070747474707070707070707070707070707070707070707070707070707070707070707070707070707070707070707074747470707107070707
0707070771717070707070707070707070707070707070747474747474747070707070707070707070707070707070707070707070707070707070707070707070707070707074747470707107070707
0707070771717070707070707070707070707070707070747474707070707070707070707070707070707070707070707070707070707070707070707070707070707070707074747470707107070707
0707070771717070707070707070707070707070707070747474707070707070707070707070707070707070707070707070707070707070707070707070707070707070707074747470707107070707
0707070771717070707070707070707070707070707070747474707070707070707070707070707070707070707070707070707070707070707070707070707070707070707074747470707107070707
0707070771717070707070707070707070707070707070747474707070707070707070707070707070707070707070707070707070707070707070707070707070707070707074747470707107070707
0707070771717070707070707070707070707070707070747474707070707070707070707070707070707070707070707070707070707070707070707070707070707070707074747470707107070707
0707070771717070707070707070707070707070707070747474707070707070707070707070707070707070707070707070707070707070707070707070707070707070707074747470707107070707
0707070771717070707070707070707070707070707070747474707070707070707070707070707070707070707070707070707070707070707070707070707070707070707074747470707107070707
0707070771717070707070707070707070707070707070747474707070707070707070707070707070707070707070707070707070707070707070707070707070707070707074747470707107070707
0707070771717070707070707070707070707070707070747474707070707070707070707070707070707070707070707070707070707070707070707070707070707070707074747470707107070707
0707070771717070707070707070707070707070707070747474707070707070707070707070707070707070707070707070707070707070707070707070707070707070707074747470707107070707
0707070771717070707070707070707070707070707070747474707070707070707070707070707070707070707070707070707070707070707070707070707070707070707074747470707107070707
0707070771717171717171717171717171717171717171111F1F1F1F1E1E1E1E1E1E1E1E1B1B1F1F1F1F1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E717171717171717171717171717171717107070707
0707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707070707
)";

// A count of 0 gives an empty list, so tests can write repeat(key_down, row) for row 0 as well.
std::vector<Key> repeat(Key key, int count) {
    return std::vector<Key>(static_cast<std::size_t>(count), key);
}

// Takes the left list by value and appends to that copy, so neither operand changes and key lists
// can be chained in one expression.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The sheet rows whose every bar cell is in the bar's colours.
std::vector<int> bar_rows(const host::TextScreen& screen) {
    // Collects every matching row and does not stop at the first. Comparing the result with a
    // vector of one row therefore checks two things: the bar is there, and no second bar was left
    // behind.
    std::vector<int> rows;
    for (std::size_t r = 0; r < sheet_places.size(); ++r) {
        const auto& row = sheet_places[r];
        if (test::row_attribute(screen, row.screen_row, row.column, row.width) == 0x5E) {
            rows.push_back(static_cast<int>(r));
        }
    }
    return rows;
}

// Reads count characters from the first cell of the row's value. The count is the caller's and may
// differ from the bar's width, for instance to leave out a number's fourth cell.
std::string value_text(const host::TextScreen& screen, int sheet_row, int count) {
    const auto& row = sheet_place(sheet_row);
    return test::row_text(screen, row.screen_row, row.column, count);
}

TEST_F(Sheet, OpensWithTheBarOnNicknameAndEveryValueInPlace) {
    write_save(golden_slot, golden_fields, "Wren");
    auto [run, opened] = run_sheet({host::key_esc});
    ASSERT_FALSE(run.ran_out_of_keys);
    EXPECT_TRUE(opened);
    // One key means one frame, taken as the sheet waits for that key: the sheet just as it opened.
    ASSERT_EQ(run.key_frames().size(), 1u);
    // The dump holds the 25 lines of characters followed by the attributes of each cell as two hex
    // digits, so both a wrong letter and a wrong colour fail here.
    EXPECT_EQ(test::screen_dump(run.key_frames()[0].screen), golden_screen);
    EXPECT_FALSE(run.key_frames()[0].screen.cursor.visible);
}

// Esc quits; F10, Ctrl+S and Alt+0 save (the roster decides that from the key kept).
TEST_F(Sheet, EscAndTheSaveKeysEndWithTheWindowOpenAndTheKeyKept) {
    // A key is its code together with the extended flag, and both are checked. F10 is 68 with the
    // flag set, while Ctrl+S is 0x13 without it.
    struct Case {
        Key key;
        std::uint8_t code, extended;
        bool saves;
    };
    for (auto [key, code, extended, saves] :
         {Case{host::key_esc, 27, 0, false}, Case{host::key_f10, 68, 1, true},
          Case{host::key_ctrl_s, 0x13, 0, true}, Case{host::key_alt_0, 0x81, 1, true}}) {
        EXPECT_EQ(character::is_save_key(key), saves) << int{code};
        write_save(golden_slot, golden_fields, "Wren");
        // A Down goes first, so the ending key is tried on a sheet that has already handled
        // another key and whose bar is off its first row.
        auto [run, opened] = run_sheet({host::key_down, key});
        ASSERT_FALSE(run.ran_out_of_keys) << int{code};
        EXPECT_TRUE(opened);
        EXPECT_EQ(screen::key_code, code);
        EXPECT_EQ(screen::key_extended, extended);
        // The sheet returns with its own window open; closing it is left to the caller, here the
        // test.
        EXPECT_EQ(screen::open_window_count(), 1);
        EXPECT_EQ(host::text_screen, run.last_screen());  // nothing drawn or closed after the key
        screen::close_window();
        // Closing must bring back the blank cells from before the sheet. Just the cells are
        // compared, so the cursor, which run_sheet hides, plays no part.
        EXPECT_EQ(host::text_screen.cells, host::TextScreen{}.cells);  // what lay beneath
    }
}

// The 30 rows form one ring: 0 to 14 down the left column, 15 to 29 down the right one. Down from
// 14 goes to 15 at the top of the other column, Down from 29 to 0, and Up from 0 to 29. Fifteen
// Ups from row 0 end on 30 - 15 = 15.
TEST_F(Sheet, UpAndDownWrapAndRunFromOneColumnIntoTheOther) {
    struct Case {
        std::vector<Key> keys;
        int row;
    };
    const Key up = host::key_up, down = host::key_down;
    for (const auto& [keys, row] : {
             Case{{}, 0},
             Case{{up}, 29},
             Case{repeat(down, 29), 29},
             Case{repeat(down, 30), 0},
             Case{{up, down}, 0},
             Case{repeat(down, 14), 14},
             Case{repeat(down, 15), 15},
             Case{repeat(down, 15) + std::vector{up}, 14},
             Case{repeat(up, 15), 15},
         }) {
        write_save(golden_slot, golden_fields, "Wren");
        auto [run, opened] = run_sheet(keys + std::vector{host::key_esc});
        ASSERT_FALSE(run.ran_out_of_keys);
        EXPECT_EQ(bar_rows(run.last_screen()), std::vector{row}) << keys.size() << " keys";
        // The characters never change when the bar moves.
        const auto first = run.key_frames().front().screen;
        // Comparing characters without attributes lets the bar's colours differ while still
        // catching a value that was redrawn wrongly or wiped.
        for (int i = 0; i < host::screen_cells; ++i) {
            const auto at = static_cast<std::size_t>(i);
            ASSERT_EQ(run.last_screen().cells[at].character, first.cells[at].character) << i;
        }
    }
}

// Walks the bar through a full round. The 30 Downs and the Esc give 31 frames: frame r shows the
// bar on row r, and frame 30 shows it back on row 0. Positions are computed here rather than taken
// from sheet_places, so that table is checked too.
TEST_F(Sheet, TheBarCoversEachRowsValueCells) {
    write_save(golden_slot, golden_fields, "Wren");
    auto [run, opened] = run_sheet(repeat(host::key_down, 30) + std::vector{host::key_esc});
    ASSERT_FALSE(run.ran_out_of_keys);
    const auto frames = run.key_frames();
    ASSERT_EQ(frames.size(), 31u);
    for (int row = 0; row < 30; ++row) {
        // Down the left column from screen row 8, then down the right one.
        const int screen_row = row < 15 ? 8 + row : row - 7;
        const int column = row < 15 ? 23 : 70;
        // Nickname has 9 cells, the real name 23 and the sex 8. Every other row has 4: three for
        // the digits and one blank after them.
        const int width = row == 0 ? 9 : row == 1 ? 23 : row == 3 ? 8 : 4;
        const auto& screen = frames[static_cast<std::size_t>(row)].screen;
        EXPECT_EQ(test::row_attribute(screen, screen_row, column, width), 0x5E) << row;
        // The cells just after and just before the value must not have the bar's colour, so a bar
        // that is too wide or starts too early fails.
        EXPECT_NE(screen.at(screen_row, column + width).attribute, 0x5E) << row;
        EXPECT_NE(screen.at(screen_row, column - 1).attribute, 0x5E) << row;
    }
    // Back on Nickname, every other row's cells are in the value colour the bar left.
    const auto& last = frames.back().screen;
    // The bar recolours its full width when it leaves. In the opening picture the fourth cell of
    // Riding, row 21 column 73, is 0x70; after the bar has passed it is 0x74 like the digits.
    // Column 74 lies outside the bar and keeps 0x70.
    EXPECT_EQ(test::row_attribute(last, 9, 23, 23), 0x74);
    EXPECT_EQ(test::row_attribute(last, 11, 23, 8), 0x74);
    EXPECT_EQ(test::row_attribute(last, 21, 70, 4), 0x74);
    EXPECT_EQ(last.at(21, 74).attribute, 0x70);
}

// Left and Right step by 1, PgDn and PgUp by 10, between 0 and 99. PgUp takes 88 to 98 but 89 to
// 99, and PgDn takes 11 to 1 but 7 to 0. A file may hold more than 99: Right then leaves 150 as it
// is, Left gives 149, PgDn 140, and PgUp sets it to 99. Compared as a signed byte, 150 would count
// as negative and Right would raise it.
TEST_F(Sheet, ValueKeysClampAtTheBoundsComparingUnsigned) {
    struct Case {
        int row;
        std::uint8_t before;
        Key key;
        std::uint16_t after;
    };
    using host::key_left, host::key_right, host::key_pgup, host::key_pgdn;
    for (auto [row, before, key, after] : {
             Case{5, 0, key_left, 0},      Case{5, 99, key_right, 99},
             Case{5, 95, key_pgup, 99},    Case{5, 89, key_pgup, 99},
             Case{5, 88, key_pgup, 98},    Case{5, 15, key_pgdn, 5},
             Case{5, 11, key_pgdn, 1},     Case{5, 10, key_pgdn, 0},
             Case{5, 7, key_pgdn, 0},      Case{5, 50, key_left, 49},
             Case{5, 50, key_right, 51},   Case{5, 150, key_right, 150},
             Case{5, 150, key_left, 149},  Case{5, 150, key_pgup, 99},
             Case{5, 150, key_pgdn, 140},  Case{5, 255, key_right, 255},
             Case{2, 7, key_right, 8},     Case{2, 0, key_pgdn, 0},
             Case{2, 98, key_pgup, 99},    Case{29, 98, key_right, 99},
             Case{29, 150, key_left, 149}, Case{15, 0, key_pgup, 10},
             Case{14, 1, key_left, 0},
         }) {
        // The two name rows have no element in character_fields, so row 5, Strength, is element 3
        // and row 29 is element 27.
        const auto element = static_cast<std::size_t>(row - 2);
        Fields fields = golden_fields;
        fields[element] = before;
        write_save(golden_slot, fields, "Wren");
        // Row Downs bring the bar from Nickname to the row under test before the key is sent.
        auto [run, opened] =
            run_sheet(repeat(host::key_down, row) + std::vector{key, host::key_esc});
        ASSERT_FALSE(run.ran_out_of_keys);
        const std::string context = "row " + std::to_string(row) + " from " +
                                    std::to_string(before) + " key " + std::to_string(key.code);
        EXPECT_EQ(character::character_fields[element], after) << context;
        // Numbers are right-aligned in three cells: 7 becomes two blanks and a 7, 150 gets no
        // padding. The subtraction needs at most three digits, which a value from one byte cannot
        // exceed.
        std::string shown = std::to_string(after);
        shown.insert(0, 3 - shown.size(), ' ');
        EXPECT_EQ(value_text(run.last_screen(), row, 4), shown + " ") << context;
        const auto& layout = sheet_place(row);
        // Redrawing the value must not take the bar's colours off it, the blank fourth cell
        // included.
        EXPECT_EQ(test::row_attribute(run.last_screen(), layout.screen_row, layout.column, 4), 0x5E)
            << context;
    }
}

// The sex is bounded at 1 rather than 99, and PgUp and PgDn do not act on it. 0 is shown as Male
// and anything else as Female: 2 lowered by Left becomes 1 and still reads Female, while Right
// leaves 2 alone because it is already past the bound.
TEST_F(Sheet, SexRowShowsTheWordOfTheValueItHolds) {
    struct Case {
        std::uint8_t before;
        Key key;
        std::uint16_t after;
        const char* shown;
    };
    for (auto [before, key, after, shown] : {
             Case{0, host::key_right, 1, " Female "},
             Case{1, host::key_right, 1, " Female "},
             Case{1, host::key_left, 0, " Male   "},
             Case{0, host::key_left, 0, " Male   "},
             Case{2, host::key_left, 1, " Female "},  // lowered, still not male
             Case{2, host::key_right, 2, " Female "},
             Case{0, host::key_pgup, 0, " Male    "},
             Case{1, host::key_pgdn, 1, " Female  "},
         }) {
        Fields fields = golden_fields;
        fields[1] = before;
        write_save(golden_slot, fields, "Wren");
        auto [run, opened] = run_sheet(repeat(host::key_down, 3) + std::vector{key, host::key_esc});
        ASSERT_FALSE(run.ran_out_of_keys);
        EXPECT_EQ(character::character_fields[1], after) << int{before} << " " << int{key.code};
        // The length of the expected text sets how many cells are read. The paging cases give nine
        // characters, one more than the field, to see that the cell after it is blank as well.
        EXPECT_EQ(value_text(run.last_screen(), 3, static_cast<int>(std::strlen(shown))), shown)
            << int{before} << " " << int{key.code};
        EXPECT_EQ(bar_rows(run.last_screen()), std::vector{3});
    }
}

// Keys are told apart by code and flag together. F10 is code 68 with the extended flag, and the
// letter D is also 68 but without it, so D must not save. The same goes the other way for 27, 9
// and 13 with the flag set, which are not Esc, Tab and Enter.
TEST_F(Sheet, KeysThatDoNotActOnTheRowChangeNothing) {
    struct Case {
        int row;
        Key key;
    };
    for (auto [row, key] : {
             Case{0, host::key_left},   Case{0, host::key_right}, Case{0, host::key_pgup},
             Case{0, host::key_pgdn},   Case{1, host::key_left},  Case{1, host::key_right},
             Case{1, host::key_pgup},   Case{1, host::key_pgdn},  Case{3, host::key_pgup},
             Case{3, host::key_pgdn},   Case{2, host::key_enter}, Case{3, host::key_enter},
             Case{29, host::key_enter}, Case{5, plain_key('H')},  Case{5, plain_key('P')},
             Case{5, plain_key('K')},   Case{5, plain_key('M')},  Case{5, plain_key('I')},
             Case{5, plain_key('Q')},   Case{5, plain_key('D')},  Case{0, plain_key('H')},
             Case{5, Key{27, true}},    Case{5, Key{9, true}},    Case{0, Key{13, true}},
             Case{5, plain_key(0x44)},  Case{5, host::key_home},  Case{5, host::key_end},
             Case{5, host::key_delete}, Case{5, host::key_f2},    Case{0, host::key_backspace},
             Case{0, plain_key(' ')},   Case{5, plain_key(0x1A)},
         }) {
        write_save(golden_slot, golden_fields, "Wren");
        auto [run, opened] =
            run_sheet(repeat(host::key_down, row) + std::vector{key, host::key_esc});
        const std::string context = "row " + std::to_string(row) + " code " +
                                    std::to_string(key.code) + (key.extended ? " extended" : "");
        // Had Enter started the name editor, Esc would not end the sheet.
        ASSERT_FALSE(run.ran_out_of_keys) << context;
        const auto frames = run.key_frames();
        // The Downs, the key under test and Esc each take one read, hence row + 2 frames. The last
        // frame is the screen after the key and the one before it the screen as the key was read,
        // so their being equal means the key drew nothing.
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(row) + 2) << context;
        EXPECT_EQ(frames[frames.size() - 1].screen, frames[frames.size() - 2].screen) << context;
        // An unchanged screen is not enough, since a value could change without being drawn, so
        // the stored values and both names are checked as well.
        for (std::size_t e = 0; e < golden_fields.size(); ++e) {
            EXPECT_EQ(character::character_fields[e], golden_fields[e]) << context << " " << e;
        }
        EXPECT_STREQ(character::nickname.data(), "Wren") << context;
        EXPECT_STREQ(character::real_name.data(), "Aldric Vane") << context;
    }
}

TEST_F(Sheet, ExtendedEscapeDoesNotEndTheSheet) {
    write_save(golden_slot, golden_fields, "Wren");
    // Two keys give three frames: the sheet ignores the first, acts on Down, and asks for a third
    // key that the script does not have.
    auto [run, opened] = run_sheet({Key{27, true}, host::key_down});
    EXPECT_TRUE(run.ran_out_of_keys);  // still reading keys after both
    EXPECT_EQ(run.key_frames().size(), 3u);
}

// Tab sets all the numbers to 99, whichever row the bar is on. That brings the larger ones down
// too: Strength goes from 150 to 99 and Artifice from 255 to 99.
TEST_F(Sheet, TabRaisesEveryNumberAndLeavesTheSexAndNames) {
    // The rows tried cover both names, the sex, a number in the left column and the first and last
    // rows of the right one.
    for (const int row : {0, 1, 3, 5, 15, 29}) {
        write_save(golden_slot, golden_fields, "Wren");
        auto [run, opened] =
            run_sheet(repeat(host::key_down, row) + std::vector{host::key_tab, host::key_esc});
        ASSERT_FALSE(run.ran_out_of_keys) << row;
        const auto& screen = run.last_screen();
        for (int r = 2; r < 30; ++r) {
            const auto element = static_cast<std::size_t>(r - 2);
            // Row 3 is the sex, element 1, which must keep its 1; as a number it would have become
            // 99.
            if (r == 3) {
                EXPECT_EQ(character::character_fields[element], 1) << row;
                continue;
            }
            EXPECT_EQ(character::character_fields[element], 99) << row << " " << r;
            EXPECT_EQ(value_text(screen, r, 3), " 99") << row << " " << r;
            const auto& layout = sheet_place(r);
            // Just the three digit cells are compared, because the fourth cell's colour depends on
            // whether the bar has been on that row.
            EXPECT_EQ(test::row_attribute(screen, layout.screen_row, layout.column, 3),
                      r == row ? 0x5E : 0x74)
                << row << " " << r;
        }
        EXPECT_EQ(value_text(screen, 3, 8), " Female ") << row;
        EXPECT_EQ(value_text(screen, 0, 9), "Wren     ") << row;
        EXPECT_EQ(value_text(screen, 1, 11), "Aldric Vane") << row;
        EXPECT_STREQ(character::nickname.data(), "Wren");
        EXPECT_EQ(bar_rows(screen), std::vector{row});
    }
}

// Cells as row * 80 + column.
std::set<int> cells(int row, int column, int count) {
    std::set<int> set;
    for (int i = 0; i < count; ++i) set.insert(row * host::screen_columns + column + i);
    return set;
}

// The cells a bar covers on one row. Moving the bar may touch this set for the row it leaves and
// the one it reaches.
std::set<int> bar_cells(int sheet_row) {
    const auto& row = sheet_place(sheet_row);
    return cells(row.screen_row, row.column, row.width);
}

std::set<int> operator+(std::set<int> a, const std::set<int>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// Compares the screens on either side of each key and fails on any changed cell outside the set
// allowed for that step. The steps build on each other: Up wraps to row 29, Left lowers Woodwise
// from 98 to 97, three Downs lead through rows 0 and 1 to Age, which Right and PgUp take from 7 to
// 8 and then 18.
TEST_F(Sheet, EachKeyRedrawsOnlyTheCellsItChanges) {
    struct Step {
        Key key;
        std::set<int> may_change;
        bool colours_only;
    };
    // The digit cells that Tab may rewrite: three on each row from 2 to 29 except the sex.
    std::set<int> numbers;
    for (int r = 2; r < 30; ++r) {
        if (r != 3) numbers = numbers + cells(sheet_place(r).screen_row, sheet_place(r).column, 3);
    }
    const std::vector<Step> steps = {
        {host::key_up, bar_cells(0) + bar_cells(29), true},
        {host::key_left, cells(22, 70, 3), false},
        {host::key_down, bar_cells(29) + bar_cells(0), true},
        {host::key_down, bar_cells(0) + bar_cells(1), true},
        {host::key_down, bar_cells(1) + bar_cells(2), true},
        {host::key_right, cells(10, 23, 3), false},
        {host::key_pgup, cells(10, 23, 3), false},
        {host::key_down, bar_cells(2) + bar_cells(3), true},
        {host::key_left, bar_cells(3), false},
        {host::key_right, bar_cells(3), false},
        {host::key_down, bar_cells(3) + bar_cells(4), true},
        {host::key_tab, numbers + bar_cells(4), false},
    };
    std::vector<Key> keys;
    for (const Step& step : steps) keys.push_back(step.key);
    // Esc changes nothing itself; its read supplies the frame that shows the effect of the last
    // step, so 12 steps give 13 frames.
    keys.push_back(host::key_esc);
    write_save(golden_slot, golden_fields, "Wren");
    auto [run, opened] = run_sheet(keys);
    ASSERT_FALSE(run.ran_out_of_keys);
    const auto frames = run.key_frames();
    ASSERT_EQ(frames.size(), steps.size() + 1);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const auto& before = frames[k].screen.cells;
        const auto& after = frames[k + 1].screen.cells;
        int changed = 0;
        for (int i = 0; i < host::screen_cells; ++i) {
            const auto at = static_cast<std::size_t>(i);
            // Cells are compared with their attributes, so a change of colour alone counts as a
            // change.
            if (before[at] == after[at]) continue;
            ++changed;
            EXPECT_TRUE(steps[k].may_change.contains(i))
                << "step " << k << " changed row " << i / 80 << " column " << i % 80;
            if (steps[k].colours_only) {
                EXPECT_EQ(before[at].character, after[at].character) << "step " << k << " " << i;
            }
        }
        // The allowed sets are upper limits, which a key that did nothing would also meet, so each
        // step must change at least one cell.
        EXPECT_GT(changed, 0) << "step " << k;
    }
}

TEST_F(Sheet, EnterEditsTheNameUnderTheBarAndTheBarStays) {
    write_save(golden_slot, golden_fields, "Wren");
    // Two Backspaces cut Wren to Wr, and y and z make it Wryz. Enter ends the editing but not the
    // sheet, so the following Down moves the bar to the real name, where an s is added in the same
    // way.
    std::vector<Key> keys = {host::key_enter, host::key_backspace, host::key_backspace,
                             plain_key('y'),  plain_key('z'),      host::key_enter,
                             host::key_down,  host::key_enter,     plain_key('s'),
                             host::key_enter, host::key_esc};
    auto [run, opened] = run_sheet(keys);
    ASSERT_FALSE(run.ran_out_of_keys);
    EXPECT_STREQ(character::nickname.data(), "Wryz");
    EXPECT_STREQ(character::real_name.data(), "Aldric Vanes");
    const auto& screen = run.last_screen();
    EXPECT_EQ(value_text(screen, 0, 9), "Wryz     ");
    EXPECT_EQ(test::row_attribute(screen, 8, 23, 9), 0x74);  // the bar left it by recolouring
    // Twelve letters and eleven blanks make up the 23 cells of the field.
    EXPECT_EQ(value_text(screen, 1, 23), "Aldric Vanes           ");
    EXPECT_EQ(bar_rows(screen), std::vector{1});
    EXPECT_FALSE(screen.cursor.visible);
    // While a name is typed the cursor shows, after the text.
    const auto typing = run.key_frames()[4].screen;
    EXPECT_TRUE(typing.cursor.visible);
    EXPECT_EQ(typing.cursor.row, 8);
    EXPECT_EQ(typing.cursor.column, 23 + 3);
    EXPECT_EQ(bar_rows(typing), std::vector{0});
}

// Narrows the numbers to the bytes an event holds, so cases can be written with plain integers;
// rows and columns count from 0.
host::MouseEvent click_at(int row, int column) {
    return {host::MouseAction::click, static_cast<std::uint8_t>(row),
            static_cast<std::uint8_t>(column)};
}

// A click on a row, its label or its value, puts the bar there; anywhere else on the sheet, or
// off it, a click does nothing.
TEST_F(Sheet, AClickPutsTheBarOnTheRowItIsOn) {
    // One file serves all the cases, because a click here moves the bar at most and changes no
    // value.
    write_save(golden_slot, golden_fields, "Wren");
    struct Case {
        host::MouseEvent click;
        int bar;
    };
    // A row can be clicked from the first cell of its label to the last cell of its value. For Age
    // that is column 6 to column 23 + 4 - 1 = 26, so 5 and 27 miss. An expected bar of 0 means the
    // click did nothing, since the sheet opens on row 0.
    for (const auto& [click, bar] : {
             Case{click_at(10, 6), 2},    // Age's label
             Case{click_at(10, 26), 2},   // its value's last cell
             Case{click_at(9, 45), 1},    // the real name's last cell
             Case{click_at(12, 50), 19},  // Religious Training's label, in the right-hand column
             Case{click_at(22, 73), 29},  // Woodwise's value's last cell
             Case{click_at(10, 27), 0},   // past Age's value
             Case{click_at(10, 5), 0},    // before its label
             Case{click_at(12, 49), 0},   // before a right-hand label
             Case{click_at(7, 30), 0},    // the frame
             Case{click_at(3, 3), 0},     // off the sheet
         }) {
        // Each key_mouse in the key list takes the next event from the mouse list, so the two must
        // match in number and order.
        auto [run, opened] =
            run_sheet({host::key_mouse, host::key_esc}, golden_slot, "Aldric Vane", {click});
        ASSERT_FALSE(run.ran_out_of_keys);
        EXPECT_EQ(bar_rows(run.key_frames()[1].screen), std::vector{bar})
            << int(click.row) << "," << int(click.column);
    }
}

// A click on the highlighted name starts the name editor, as Enter does; the wheel moves the
// bar as Up and Down do, wrapping round; a click on the legend's "Esc to quit" is Esc.
TEST_F(Sheet, TheNameEditorTheWheelAndTheLegendByTheMouse) {
    using host::MouseAction;
    write_save(golden_slot, golden_fields, "Wren");
    // The wheel up event lies off the sheet and must still move the bar: the wheel's position does
    // not matter, unlike a click's.
    const host::MouseEvent up{MouseAction::wheel_up, 3, 3}, down{MouseAction::wheel_down, 15, 40};
    // The six mouse keys take the six events in turn. The first click falls on the highlighted
    // nickname and opens the editor for x and Enter. The wheel then goes up to row 29 and back
    // down to 0. The click at row 9 column 6 only moves the bar to the real name, and the next
    // one, on the row now highlighted, opens its editor for s and Enter. The last click is on the
    // legend and ends the sheet.
    auto [run, opened] = run_sheet(
        {host::key_mouse, plain_key('x'), host::key_enter, host::key_mouse, host::key_mouse,
         host::key_mouse, host::key_mouse, plain_key('s'), host::key_enter, host::key_mouse},
        golden_slot, "Aldric Vane",
        {click_at(8, 25), up, down, click_at(9, 6), click_at(9, 30), click_at(23, 24)});
    ASSERT_FALSE(run.ran_out_of_keys);
    EXPECT_STREQ(character::nickname.data(), "Wrenx");
    EXPECT_STREQ(character::real_name.data(), "Aldric Vanes");
    const auto frames = run.key_frames();
    EXPECT_EQ(bar_rows(frames[4].screen), std::vector{29});  // up from the nickname wraps
    EXPECT_EQ(bar_rows(frames[5].screen), std::vector{0});
    EXPECT_EQ(bar_rows(frames[6].screen), std::vector{1});
    // The key kept is the mouse key and not Esc. That is enough for the roster, because it is not
    // a save key either.
    EXPECT_EQ(screen::current_key(), host::key_mouse);
    EXPECT_FALSE(character::is_save_key(screen::current_key()));
    EXPECT_EQ(screen::open_window_count(), 1);  // ended as by Esc: the roster closes it
    screen::close_window();
}

// Typing past the width is ignored, not wrapped or shifted. Wren has room for five more of the
// eight letters, which gives Wrenabcde; Aldric Vane has 11 characters and takes 12 of the 16, up
// to the b.
TEST_F(Sheet, NameRowsTakeNoMoreThanTheirWidth) {
    write_save(golden_slot, golden_fields, "Wren");
    std::vector<Key> keys = {host::key_enter};
    for (const char c : std::string("abcdefgh"))
        keys.push_back(plain_key(static_cast<std::uint8_t>(c)));
    keys = keys + std::vector{host::key_enter, host::key_down, host::key_enter};
    for (const char c : std::string("0123456789abcdef")) {
        keys.push_back(plain_key(static_cast<std::uint8_t>(c)));
    }
    keys = keys + std::vector{host::key_enter, host::key_esc};
    auto [run, opened] = run_sheet(keys, golden_slot, "Aldric Vane");
    ASSERT_FALSE(run.ran_out_of_keys);
    EXPECT_STREQ(character::nickname.data(), "Wrenabcde");
    EXPECT_STREQ(character::real_name.data(), "Aldric Vane0123456789ab");
    const auto& screen = run.last_screen();
    EXPECT_EQ(value_text(screen, 0, 9), "Wrenabcde");
    EXPECT_EQ(value_text(screen, 1, 23), "Aldric Vane0123456789ab");
    // The field covers columns 23 to 45, so column 46 is the first cell beyond it and must keep
    // its blank and its background colour.
    EXPECT_EQ(test::row_text(screen, 9, 46, 1), " ");  // nothing past the field
    EXPECT_EQ(screen.at(9, 46).attribute, 0x70);
}

TEST_F(Sheet, NoWindowWhenTheKitIsOutOfMemory) {
    write_save(golden_slot, golden_fields, "Wren");
    // Starts as true, so the check below passes only if edit_character itself returned false.
    bool opened = true;
    host::TextScreen before{};
    // No keys are scripted: if the sheet read a key although it had no window, the run would run
    // out and fail.
    auto run = test::run_scripted({}, [&] {
        character::save_path = path_;
        character::party_slot = golden_slot;
        // The roster's window stands beneath, and must stay the active one.
        screen::open_window(8, 3, 15, 36, 0, 0x71, 0x70);
        before = host::text_screen;
        // The limit comes after the roster's window is open, so it is the sheet's window that
        // cannot be had. The screen is copied before this for the same reason: it must hold the
        // roster's window.
        screen::limit_window_memory(0);
        opened = character::edit_character();
    });
    EXPECT_FALSE(run.ran_out_of_keys);
    EXPECT_FALSE(opened);
    EXPECT_EQ(screen::open_window_count(), 1);
    EXPECT_EQ(host::text_screen, before);
}

TEST_F(Sheet, NoWindowWhenTheFileCannotBeUsed) {
    struct Case {
        bool exists;
        std::size_t size;
    };
    // Either there is no file at all, or there is one that is a single byte shorter than the least
    // size accepted.
    for (auto [exists, size] : {Case{false, 0}, Case{true, test::record::least_size - 1}}) {
        if (exists) write_save(golden_slot, golden_fields, "Wren", size);
        bool opened = true;
        // The one key is for the message about the file. If the sheet went on to read a key of its
        // own, the script would have none left and ran_out_of_keys would be set.
        auto run = test::run_scripted({plain_key(' ')}, [&] {
            character::save_path = path_;
            character::party_slot = golden_slot;
            opened = character::edit_character();
        });
        EXPECT_FALSE(run.ran_out_of_keys) << size;  // the message took its key, the sheet none
        EXPECT_FALSE(opened) << size;
        // Neither the message's window nor the sheet's may be left open, and the next check wants
        // the whole screen, cursor included, back in its initial state.
        EXPECT_EQ(screen::open_window_count(), 0) << size;
        EXPECT_EQ(host::text_screen, host::TextScreen{}) << size;
        // Clears the path for the next case; removing a file that does not exist is no error, so
        // this also works after the case without one.
        std::filesystem::remove(path_);
    }
}

}  // namespace
