// Undo and redo on the character sheet, against a model of the sheet written here: its values,
// its bar, and the values before each change; checked in memory, on the screen after every
// key, and in the file, which undo never writes. And numbers typed as digits, which undo takes
// back in one step.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "character/record.h"
#include "character/sheet.h"
#include "host/keys.h"
#include "screen/kit.h"
#include "support/real_name.h"
#include "support/record_oracle.h"
#include "support/save_fixture.h"
#include "support/scripted_run.h"
#include "support/temp_directory.h"

namespace {

using host::Key;
using host::plain_key;
namespace record = test::record;

// Used both as the record that write_save fills in and as character::party_slot, so the sheet
// opens the same record whose values the model starts from.
constexpr int slot = 1;
constexpr Key key_u = plain_key('u');

// Where the model's rows stand on the screen: row r, from 2 on, holds element r - 2.
struct Place {
    int screen_row, column, width;
};
// Rows 0 to 14 run down the left column from screen row 8, rows 15 to 29 down the right column,
// again from screen row 8. So row 14 stands at 8 + 14 = 22, row 15 at 15 - 7 = 8, and row 29 at
// 22.
constexpr std::array<Place, 30> places = [] {
    std::array<Place, 30> p{};
    p[0] = {8, 23, 9};
    p[1] = {9, 23, 23};
    for (int r = 2; r < 15; ++r) p[static_cast<std::size_t>(r)] = {8 + r, 23, r == 3 ? 8 : 4};
    for (int r = 15; r < 30; ++r) p[static_cast<std::size_t>(r)] = {r - 7, 70, 4};
    return p;
}();

// Everything on the sheet that undo can restore. The defaulted comparison covers the fields and
// both names, and Model::change relies on it to tell a real change from a key that did nothing.
struct Values {
    std::array<int, 28> fields{};
    std::string nickname, real_name;
    friend bool operator==(const Values&, const Values&) = default;
};

// The sheet as a user knows it: Left, Right, PgUp, PgDn and Tab change values, a name edit
// changes a name; each that changes something can be taken back, and put back until the next
// change.
struct Model {
    Values now;
    int row = 0;
    // Whole copies of the sheet, with the next one to take at the back. The bar's row is not in
    // them, so undo and redo leave the bar where it is.
    std::vector<Values> undo, redo;

    bool numeric() const { return row >= 2 && row != 3; }
    // Needs row to be 2 or more: on a name row the index would go negative and wrap to a huge
    // unsigned number. Callers test the row first and rely on && to stop there.
    int& value() { return now.fields[static_cast<std::size_t>(row - 2)]; }

    // Records a change after it was made. When nothing differs, both stacks stay as they are, so
    // moving the bar does not lose what could be redone.
    void change(const Values& before) {
        if (before == now) return;
        undo.push_back(before);
        redo.clear();
    }

    void press(Key key) {
        const Values before = now;
        // The bar wraps at both ends: Up from row 0 goes to 29, Down from row 29 to 0.
        if (key == host::key_up) row = row == 0 ? 29 : row - 1;
        if (key == host::key_down) row = row == 29 ? 0 : row + 1;
        const int maximum = row == 3 ? 1 : 99;
        if (key == host::key_left && row >= 2 && value() > 0) --value();
        // A value already above the maximum stays put here: 150 is not below 99. Left still takes
        // it down by one, to 149.
        if (key == host::key_right && row >= 2 && value() < maximum) ++value();
        // The result is capped at 99, even when that lowers the value: 45 becomes 55, 89 becomes
        // 99, and 150 also becomes 99.
        if (key == host::key_pgup && numeric()) value() = value() + 10 < 99 ? value() + 10 : 99;
        // Stops at 0: 11 becomes 1, while 10 and anything less becomes 0.
        if (key == host::key_pgdn && numeric()) value() = value() > 10 ? value() - 10 : 0;
        if (key == host::key_tab) {
            for (std::size_t i = 0; i < 28; ++i) {
                // Element 1 is the sex, whose maximum is 1, so Tab leaves it alone. The other 27
                // go to 99 wherever the bar is, including those that were above it.
                if (i != 1) now.fields[i] = 99;
            }
        }
        // The present sheet moves to redo before the last saved one replaces it. Returning here
        // keeps change() from seeing the difference, which would push a new undo entry and clear
        // the redo just filled. With nothing to undo, control falls through to change(), which
        // finds no difference.
        if ((key == key_u || key == host::key_alt_backspace) && !undo.empty()) {
            redo.push_back(now);
            now = undo.back();
            undo.pop_back();
            return;
        }
        // The mirror of undo, with the same early return: change() would otherwise clear the redo
        // entries still waiting.
        if ((key == host::key_ctrl_r || key == host::key_ctrl_y) && !redo.empty()) {
            undo.push_back(now);
            now = redo.back();
            redo.pop_back();
            return;
        }
        change(before);
    }

    // Enter on a name row, Backspace `cut` times, the text typed, Enter.
    void edit_name(int cut, const std::string& typed) {
        const Values before = now;
        std::string& name = row == 0 ? now.nickname : now.real_name;
        const std::size_t width = row == 0 ? 9 : 23;
        // The cut is limited to the name's length, so too many Backspaces leave an empty name.
        // Cutting 10 from "Aldric Vane", 11 characters long, leaves "A".
        name.resize(name.size() - static_cast<std::size_t>(std::min<int>(cut, int(name.size()))));
        for (const char c : typed) {
            // Characters past the field's width are dropped, those before them kept.
            if (name.size() < width) name += c;
        }
        change(before);
    }

    // The cells of row r as they should stand: text, and the attribute of its first cell.
    std::string text_of(int r) const {
        if (r == 0) return now.nickname + std::string(9 - now.nickname.size(), ' ');
        if (r == 1) return now.real_name + std::string(23 - now.real_name.size(), ' ');
        const int value = now.fields[static_cast<std::size_t>(r - 2)];
        if (r == 3) return value == 0 ? " Male   " : " Female ";
        char text[8];
        // Right-aligned in three cells, enough for a byte's largest value, 255.
        std::snprintf(text, sizeof text, "%3d", value);
        return text;
    }
};

// A step of a sequence: a key, or a whole name edit.
struct Step {
    Key key{};
    int cut = 0;
    std::string typed;
    bool name_edit = false;
};
Step press(Key key) {
    return Step{key, 0, "", false};
}
Step edit(int cut, std::string typed) {
    return Step{host::key_enter, cut, std::move(typed), true};
}

class SheetUndo : public ::testing::Test {
  protected:
    // The values as loaded. Element 0 is the age, 1 the sex, 2 to 8 the attributes and 9 to 27 the
    // skills; sheet row r shows element r - 2. Among them are 0, 98 and 99, at or next to the
    // limits, and 150 and 255, above the maximum that keys can reach.
    Values opened() const {
        Values v;
        v.fields = {30, 1,  5,  150, 99, 0,  45, 3,  10, 1,   22, 33, 44, 55,
                    66, 77, 88, 99,  9,  20, 30, 40, 50, 255, 0,  5,  60, 98};
        v.nickname = "Wren";
        v.real_name = "Aldric Vane";
        return v;
    }

    // Lays the opened() values over a patterned save, in the record of `slot`. Called anew for
    // each case, so no case depends on what an earlier one did. Each value must fit in a byte.
    void write_save() const {
        const Values v = opened();
        test::Bytes bytes = test::patterned_save();
        bytes[record::at(slot, record::age)] = static_cast<std::uint8_t>(v.fields[0]);
        bytes[record::at(slot, record::sex)] = static_cast<std::uint8_t>(v.fields[1]);
        for (std::size_t i = 0; i < 7; ++i) {
            bytes[record::at(slot, record::attributes) + i] =
                static_cast<std::uint8_t>(v.fields[2 + i]);
        }
        for (std::size_t i = 0; i < 19; ++i) {
            bytes[record::at(slot, record::skills) + i] =
                static_cast<std::uint8_t>(v.fields[9 + i]);
        }
        test::put_field(bytes, record::at(slot, record::nickname), v.nickname, 9);
        test::put_field(bytes, record::at(slot, record::real_name), v.real_name, 23);
        test::write_file(path_, bytes);
    }

    // Must be declared before path_, whose initializer uses it: members are built in declaration
    // order.
    test::TempDir directory_;
    std::string path_ = directory_.inside("PARTY.SAV");
};

// Every value row's cells at one key wait, as the model says they stand.
void expect_screen(const host::TextScreen& screen, const Model& model, const std::string& where) {
    for (int r = 0; r < 30; ++r) {
        const Place& at = places[static_cast<std::size_t>(r)];
        const std::string expected = model.text_of(r);
        EXPECT_EQ(test::row_text(screen, at.screen_row, at.column, int(expected.size())), expected)
            << where << ", sheet row " << r;
        const int attribute = test::row_attribute(screen, at.screen_row, at.column, 3);
        EXPECT_EQ(attribute, r == model.row ? 0x5E : 0x74) << where << ", sheet row " << r;
    }
}

TEST_F(SheetUndo, SequencesOfChangesUndoneAndRedone) {
    using host::key_down, host::key_up, host::key_left, host::key_right, host::key_pgup,
        host::key_pgdn, host::key_tab, host::key_ctrl_r, host::key_ctrl_y, host::key_alt_backspace;
    const Key down = key_down;
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // Example, "a new change drops what could be redone": the age goes 30, 31, 32, back to 31 by
    // u, then to 30 by Left. Ctrl+R now finds nothing, and the two u give 31 and 30.
    const std::vector<Case> cases = {
        {"one step back",
         {press(down), press(down), press(key_right), press(key_right), press(key_u)}},
        {"back to the sheet as loaded, and no further",
         {press(down), press(down), press(key_right), press(down), press(down), press(key_pgup),
          press(key_u), press(key_u), press(key_u), press(key_u)}},
        {"Alt+Backspace as u",
         {press(down), press(down), press(key_left), press(key_alt_backspace)}},
        {"Tab is one change", {press(down), press(key_tab), press(key_u)}},
        {"Tab undone and redone", {press(key_tab), press(key_u), press(key_ctrl_r)}},
        {"redo twice, Ctrl+Y as Ctrl+R",
         {press(down), press(down), press(key_pgdn), press(key_pgdn), press(key_u), press(key_u),
          press(key_ctrl_y), press(key_ctrl_r), press(key_ctrl_r)}},
        {"a new change drops what could be redone",
         {press(down), press(down), press(key_right), press(key_right), press(key_u),
          press(key_left), press(key_ctrl_r), press(key_u), press(key_u)}},
        {"a key that changes nothing is no change",
         {press(down), press(down), press(key_right), press(down), press(down), press(down),
          press(down), press(down), press(key_right), press(key_u)}},
        {"undone on a row the bar has left, which keeps the value colour",
         {press(down), press(down), press(down), press(key_right), press(key_up), press(key_up),
          press(key_u), press(key_ctrl_r)}},
        {"the sex, undone and redone",
         {press(down), press(down), press(down), press(key_left), press(key_u), press(key_ctrl_r),
          press(key_u)}},
        {"a value above the maximum comes back",
         {press(down), press(down), press(down), press(down), press(down), press(key_pgup),
          press(key_u)}},
        {"a whole name edit is one change",
         {edit(2, "xyz"), press(key_u), press(key_ctrl_r), press(key_u)}},
        {"the real name, shortened, comes back whole",
         {press(down), edit(10, ""), press(down), press(key_u)}},
        {"a name edit that changes nothing is no change",
         {press(down), press(down), press(key_right), press(key_up), press(key_up), edit(1, "n"),
          press(key_u)}},
        {"names and values mixed",
         {edit(0, "a"), press(down), press(down), press(key_tab), press(key_up), edit(3, "Q"),
          press(key_u), press(key_u), press(key_u), press(key_ctrl_r), press(key_ctrl_r),
          press(key_ctrl_r), press(key_ctrl_r)}},
        {"undo and redo with nothing to take", {press(key_u), press(key_ctrl_r)}},
    };
    for (const auto& [what, steps] : cases) {
        SCOPED_TRACE(what);
        write_save();
        const test::Bytes file_before = test::read_file(path_);
        Model model;
        model.now = opened();
        std::vector<Key> keys;
        std::vector<Model> after;  // the model at each key wait that ends a step
        // The count of keys sent when each step ended, which is also the index of the wait for the
        // next key. After a first step of one key it is 1, and frames[1] shows that key's result.
        std::vector<std::size_t> waits;
        for (const Step& step : steps) {
            // One step may be many keys: edit(2, "xyz") sends Enter, two Backspaces, three letters
            // and Enter, seven in all. The model takes it as one change, and the screen is
            // compared only once the edit is over.
            if (step.name_edit) {
                keys.push_back(host::key_enter);
                for (int i = 0; i < step.cut; ++i) keys.push_back(host::key_backspace);
                for (const char c : step.typed) keys.push_back(plain_key(std::uint8_t(c)));
                keys.push_back(host::key_enter);
                model.edit_name(step.cut, step.typed);
            } else {
                keys.push_back(step.key);
                model.press(step.key);
            }
            waits.push_back(keys.size());
            after.push_back(model);
        }
        // Leaves the sheet, and also gives the last step a following key wait at which its screen
        // can be checked.
        keys.push_back(host::key_esc);
        auto run = test::run_scripted(keys, [&] {
            character::save_path = path_;
            character::party_slot = slot;
            test::hand_over_real_name(opened().real_name);
            screen::hide_cursor();
            // A failed ASSERT returns from this lambda only, not from the test, so the checks on
            // the run below still follow.
            ASSERT_TRUE(character::edit_character());
        });
        ASSERT_FALSE(run.ran_out_of_keys);
        const auto frames = run.key_frames();
        // Fatal, because the frames are indexed by key count just below.
        ASSERT_EQ(frames.size(), keys.size());
        for (std::size_t i = 0; i < waits.size(); ++i) {
            expect_screen(frames[waits[i]].screen, after[i], "after step " + std::to_string(i));
        }
        // Once the sheet is left, the program's own values must match the model too, not just what
        // was drawn.
        for (std::size_t i = 0; i < 28; ++i) {
            EXPECT_EQ(character::character_fields[i], model.now.fields[i]) << "element " << i;
        }
        EXPECT_EQ(std::string(character::nickname.data()), model.now.nickname);
        EXPECT_EQ(std::string(character::real_name.data()), model.now.real_name);
        // The sequences change, undo and redo without saving, so the file must still hold the same
        // bytes.
        EXPECT_EQ(test::read_file(path_), file_before);
    }
}

// Digits on a number row, each arriving at its time: one digit sets the value, a second on
// the same row within a second and a half makes the two-digit number; u then takes the typed
// number back in one step.
TEST_F(SheetUndo, TypedNumbers) {
    struct Typed {
        Key key;
        // Milliseconds counted from the moment typing starts, not from the key before.
        std::int64_t ms;
    };
    struct Case {
        const char* what;
        int row;
        std::vector<Typed> typed;
        int after;
        // Shows how many changes the typing made. 7 then 5 in time is one change, so u goes from
        // 75 to 30; with the 5 too late there are two, and u goes from 5 back to 7.
        int after_undo;  // after one u
    };
    const Key down = host::key_down, up = host::key_up;
    const auto k = [](char c) { return plain_key(static_cast<std::uint8_t>(c)); };
    // Row 2 is the age (30), row 5 Strength (150), row 7 Perception (0), row 29 Woodwise (98).
    const std::vector<Case> cases = {
        {"one digit", 2, {{k('7'), 0}}, 7, 30},
        {"two digits", 2, {{k('7'), 0}, {k('5'), 1000}}, 75, 30},
        {"just in time", 2, {{k('7'), 0}, {k('5'), 1500}}, 75, 30},
        {"too late: the second starts anew", 2, {{k('7'), 0}, {k('5'), 1600}}, 5, 7},
        {"a third digit starts anew", 2, {{k('7'), 0}, {k('5'), 100}, {k('3'), 200}}, 3, 75},
        {"0 then 7", 2, {{k('0'), 0}, {k('7'), 100}}, 7, 30},
        {"99", 29, {{k('9'), 0}, {k('9'), 100}}, 99, 98},
        {"over a value above the maximum", 5, {{k('4'), 0}}, 4, 150},
        {"the first digit changes nothing, the second does", 7, {{k('0'), 0}, {k('5'), 100}}, 5, 0},
        {"another key between starts anew",
         2,
         {{k('7'), 0}, {down, 100}, {up, 200}, {k('5'), 300}},
         5,
         7},
        {"on the sex row nothing", 3, {{k('1'), 0}, {k('0'), 100}}, 1, 1},
    };
    for (const auto& [what, row, typed, after, after_undo] : cases) {
        SCOPED_TRACE(what);
        write_save();
        // The bar starts on row 0, so `row` presses of Down bring it to the row under test.
        std::vector<Key> keys(static_cast<std::size_t>(row), down);
        std::vector<std::int64_t> times(keys.size(), 0);
        for (const auto& [key, ms] : typed) {
            keys.push_back(key);
            // Typing starts ten seconds after the Downs, which are all at time 0.
            times.push_back(10'000 + ms);
        }
        // The index of the u that comes next, so the frame there shows the sheet after the last
        // typed key and before the undo.
        const std::size_t typed_at = keys.size();
        keys.insert(keys.end(), {key_u, host::key_esc});
        // Well after the last digit, which comes at 11 600 at the latest.
        times.insert(times.end(), {20'000, 20'000});
        const auto element = static_cast<std::size_t>(row - 2);
        auto run = test::run_scripted(
            keys,
            [&] {
                character::save_path = path_;
                character::party_slot = slot;
                test::hand_over_real_name(opened().real_name);
                screen::hide_cursor();
                ASSERT_TRUE(character::edit_character());
            },
            {}, times);
        ASSERT_FALSE(run.ran_out_of_keys);
        const auto frames = run.key_frames();
        ASSERT_EQ(frames.size(), keys.size());
        // The model has no rule for digits, so the expected sheets are set by hand from the case:
        // the opened values with one element replaced. Their undo stacks stay empty, as
        // expect_screen looks only at the values and the row.
        Model typed_model, undone_model;
        typed_model.now = undone_model.now = opened();
        typed_model.row = undone_model.row = row;
        typed_model.now.fields[element] = after;
        undone_model.now.fields[element] = after_undo;
        expect_screen(frames[typed_at].screen, typed_model, "typed");
        // The last frame is the wait for Esc, so it shows the sheet after u.
        expect_screen(frames.back().screen, undone_model, "after u");
        EXPECT_EQ(character::character_fields[element], after_undo);
    }
}

}  // namespace
