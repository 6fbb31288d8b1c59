// The title and key-help screen as the backdrop of a whole run: every window leaves it as it
// was, and the cursor stays hidden over it but while a name is edited.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/program.h"
#include "flow/title_screen.h"
#include "host/keys.h"
#include "host/text_screen.h"
#include "support/directories.h"
#include "support/record_oracle.h"
#include "support/save_fixture.h"
#include "support/scripted_run.h"

namespace {

// The whole program on `keys`, in the sample folder, or in a root with nothing to list.
test::ScriptedRun run_main(const std::vector<host::Key>& keys, bool nothing_to_list) {
    test::FakeDirectories fake;
    if (nothing_to_list) {
        fake.pretended_working = "/";
        fake.listings["/"] = {};
    }
    return test::run_scripted(keys, flow::main);
}

using host::Key;
using host::key_enter;
using host::key_esc;
using host::key_f10;
using host::plain_key;

// The backdrop as show_title_screen leaves it on a fresh machine.
host::TextScreen title_alone() {
    test::reset_machine();
    flow::show_title_screen();
    return host::text_screen;
}

struct Area {
    int top, left, bottom, right;
    bool holds(int row, int column) const {
        return row >= top && row <= bottom && column >= left && column <= right;
    }
};

constexpr Area nowhere{-1, -1, -1, -1};
// What the closing writes on the backdrop: "Finished with editing characters." and the prompt.
constexpr Area finished_text{18, 23, 18, 55};
constexpr Area closing_prompt{24, 26, 24, 54};

// Every cell outside the areas as on the backdrop, colour too.
void expect_backdrop(const host::TextScreen& shown, const host::TextScreen& backdrop,
                     const std::vector<Area>& covered, const std::string& where) {
    int wrong = 0;
    for (int row = 0; row < host::screen_rows; ++row) {
        for (int column = 0; column < host::screen_columns; ++column) {
            bool is_covered = false;
            for (const Area& area : covered) is_covered = is_covered || area.holds(row, column);
            if (is_covered || shown.at(row, column) == backdrop.at(row, column)) continue;
            if (++wrong <= 5) {
                ADD_FAILURE() << where << ": row " << row << ", column " << column << " holds "
                              << int{shown.at(row, column).character} << "/"
                              << int{shown.at(row, column).attribute} << " instead of "
                              << int{backdrop.at(row, column).character} << "/"
                              << int{backdrop.at(row, column).attribute};
            }
        }
    }
    EXPECT_EQ(wrong, 0) << where;
}

// A starting directory with a usable save, an unusable one and a subdirectory: the picker lists
// "../", "BAD.SAV", "GAMES/", "PARTY.SAV", and a typed letter takes the bar to each.
class Backdrop : public ::testing::Test {
  protected:
    void SetUp() override {
        test::Bytes save = test::patterned_save();
        test::put_field(save, test::record::at(0, test::record::real_name), "Aldric", 23);
        test::put_field(save, test::record::at(0, test::record::nickname), "Al", 9);
        temp.make_file("PARTY.SAV", std::string(save.begin(), save.end()));
        const test::Bytes short_save = test::patterned_save(100);
        temp.make_file("BAD.SAV", std::string(short_save.begin(), short_save.end()));
        temp.make_directory("GAMES");
    }

    test::TempDir temp{test::TempDir::moves_in};
    const host::TextScreen title = title_alone();
};

// Where each window stands, frame included.
constexpr Area picker_area{8, 4, 12, 35};
constexpr Area roster_area{8, 4, 13, 32};
constexpr Area sheet_area{7, 4, 23, 75};
constexpr Area message_area{8, 3, 11, 34};  // two lines: the file's name and the reason
constexpr Area not_found_area{8, 3, 10, 34};

TEST_F(Backdrop, EachWindowPutsItBack) {
    const Key games = plain_key('G'), party = plain_key('P'), bad = plain_key('B');
    const Key any = plain_key('x'), enter = key_enter, esc = key_esc, f10 = key_f10;
    struct Case {
        const char* window;
        bool nothing_to_list;  // the start lists nothing: the not-found window alone
        int open;              // a frame with the window open over the backdrop
        Area area;
        int before, after;  // frames that must be the same, -1 for none
        std::vector<Key> keys;
    };
    // before: the frame at which the key that opens the window is read; after: the same
    // screen again once the window has closed.
    const Case cases[] = {
        {"picker, in and out", false, 2, picker_area, 1, 4, {games, enter, enter, games, esc, any}},
        {"picker after roster", false, 3, picker_area, 0, 3, {party, enter, esc, esc, any}},
        {"roster", false, 2, roster_area, 1, 4, {party, enter, esc, party, esc, any}},
        {"sheet, Esc", false, 3, sheet_area, 2, 4, {party, enter, enter, esc, esc, esc, any}},
        {"sheet, F10", false, 3, sheet_area, 2, 4, {party, enter, enter, f10, esc, esc, any}},
        {"unusable file", false, 2, message_area, 1, 4, {bad, enter, any, bad, esc, any}},
        {"not found", true, 0, not_found_area, -1, -1, {any, any}},
    };
    for (const Case& c : cases) {
        const auto run = run_main(c.keys, c.nothing_to_list);
        ASSERT_FALSE(run.ran_out_of_keys) << c.window;
        EXPECT_EQ(run.backend.keys_left(), 0u) << c.window;
        const auto frames = run.key_frames();
        ASSERT_EQ(frames.size(), c.keys.size()) << c.window;

        const std::string window = c.window;
        const host::TextScreen& open = frames[static_cast<std::size_t>(c.open)].screen;
        const auto [top, left, bottom, right] = c.area;
        EXPECT_EQ(open.at(top, left).character, 0xDA) << c.window << ": the window is open";
        EXPECT_EQ(open.at(bottom, right).character, 0xD9) << c.window << ": the window is open";
        expect_backdrop(open, title, {c.area}, window + ", beside the open window");
        expect_backdrop(frames.back().screen, title, {finished_text, closing_prompt},
                        window + ", at the closing prompt");
        if (c.before >= 0) {
            const auto& before = frames[static_cast<std::size_t>(c.before)].screen;
            const auto& after = frames[static_cast<std::size_t>(c.after)].screen;
            expect_backdrop(after, before, {nowhere}, window + ", before and after");
            EXPECT_EQ(after.cursor.visible, before.cursor.visible) << c.window;
        }
    }
}

// Hidden from the title on, shown only inside the name editor, standing after the text.
TEST_F(Backdrop, TheCursorShowsOnlyWhileANameIsEdited) {
    std::vector<Key> keys = {plain_key('P'), key_enter};  // the picker: PARTY.SAV
    keys.push_back(key_enter);                            // the roster: Aldric
    keys.push_back(key_enter);                            // the sheet: edit the nickname "Al"
    keys.insert(keys.end(), {plain_key('X'), plain_key('y'), key_enter});  // the name editor
    keys.push_back(key_f10);  // save: a clock wait under the notice
    keys.insert(keys.end(), {key_esc, key_esc, plain_key('x')});  // roster, picker, prompt
    const auto run = test::run_scripted(keys, flow::main);
    ASSERT_FALSE(run.ran_out_of_keys);
    const auto frames = run.key_frames();
    ASSERT_EQ(frames.size(), keys.size());

    struct Editing {
        std::size_t frame;
        int column;  // after the text as it stands
    };
    const Editing editing[] = {{4, 25}, {5, 26}, {6, 27}};
    std::size_t next = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const host::Cursor& cursor = frames[k].screen.cursor;
        if (next < std::size(editing) && editing[next].frame == k) {
            EXPECT_TRUE(cursor.visible) << "frame " << k;
            EXPECT_EQ(cursor.row, 8) << "frame " << k;
            EXPECT_EQ(cursor.column, editing[next].column) << "frame " << k;
            ++next;
        } else {
            EXPECT_FALSE(cursor.visible) << "frame " << k;
        }
    }
    EXPECT_EQ(test::row_text(frames[6].screen, 8, 23, 4), "AlXy");

    bool saved = false;
    for (const auto& frame : run.backend.frames()) {
        if (frame.waiting_for_key) continue;
        saved = true;
        EXPECT_FALSE(frame.screen.cursor.visible) << "during the save";
    }
    EXPECT_TRUE(saved);

    EXPECT_TRUE(host::text_screen.cursor.visible);
    EXPECT_EQ(host::text_screen.cursor.row, 0);
    EXPECT_EQ(host::text_screen.cursor.column, 0);
}

// A terminal of 24 rows leaves the screen's top row out, which is right only while that row
// holds nothing but the title's rule: so at every wait of every flow, and never the cursor.
TEST_F(Backdrop, TheTopRowHoldsOnlyTheRule) {
    const Key games = plain_key('G'), party = plain_key('P'), bad = plain_key('B');
    const Key any = plain_key('x'), enter = key_enter, esc = key_esc, f10 = key_f10;
    struct Case {
        const char* flow;
        bool nothing_to_list;
        std::vector<Key> keys;
    };
    const Case cases[] = {
        {"picker, in and out", false, {games, enter, enter, games, esc, any}},
        {"roster and sheet", false, {party, enter, enter, esc, esc, esc, any}},
        {"name edited and saved",
         false,
         {party, enter, enter, enter, plain_key('X'), key_enter, f10, esc, esc, any}},
        {"unusable file", false, {bad, enter, any, bad, esc, any}},
        {"not found", true, {any, any}},
    };
    for (const Case& c : cases) {
        const auto run = run_main(c.keys, c.nothing_to_list);
        ASSERT_FALSE(run.ran_out_of_keys) << c.flow;
        EXPECT_EQ(run.backend.keys_left(), 0u) << c.flow;
        const auto frames = run.backend.frames();
        ASSERT_GE(frames.size(), c.keys.size()) << c.flow;
        for (std::size_t k = 0; k < frames.size(); ++k) {
            const host::TextScreen& screen = frames[k].screen;
            for (int column = 0; column < host::screen_columns; ++column) {
                ASSERT_EQ(screen.at(0, column), (host::Cell{0xC4, 0x01}))
                    << c.flow << ", frame " << k << ", column " << column;
            }
            EXPECT_FALSE(screen.cursor.visible && screen.cursor.row == 0)
                << c.flow << ", frame " << k;
        }
    }
}

}  // namespace
