// The help window of the picker, the roster and the sheet: F1 (and ? on the roster and the
// sheet) opens it over rows 1 to 24, any key or a click closes it and does nothing else, and
// the screen beneath comes back whole. The sheet's lists the values changed since it opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/program.h"
#include "host/keys.h"
#include "support/record_oracle.h"
#include "support/save_fixture.h"
#include "support/scripted_run.h"
#include "support/temp_directory.h"

namespace {

using host::Key;
using host::key_down, host::key_enter, host::key_esc, host::key_f1, host::key_right;
using host::plain_key;
namespace record = test::record;

const Key question = plain_key('?');

// One save, A.SAV, whose member 0 has the values the cases below name.
class HelpWindow : public ::testing::Test {
  protected:
    HelpWindow() {
        test::Bytes bytes = test::patterned_save();
        bytes[record::at(0, record::age)] = 27;
        bytes[record::at(0, record::sex)] = 0;
        for (std::size_t i = 0; i < 7; ++i) bytes[record::at(0, record::attributes) + i] = 40;
        for (std::size_t i = 0; i < 19; ++i) bytes[record::at(0, record::skills) + i] = 5;
        test::put_field(bytes, record::at(0, record::nickname), "Aldo", 9);
        test::put_field(bytes, record::at(0, record::real_name), "Aldric Fenwood", 23);
        test::write_file(temp_.inside("A.SAV"), bytes);
        saved_ = test::read_file(temp_.inside("A.SAV"));
    }

    // The whole run, from the picker: Right, Enter opens A.SAV's roster.
    test::ScriptedRun run(const std::vector<Key>& keys) {
        return test::run_scripted(keys, flow::main);
    }

    test::TempDir temp_{test::TempDir::moves_in};
    test::Bytes saved_;
};

std::string text(const host::TextScreen& screen, int row, int column, int count) {
    return test::row_text(screen, row, column, count);
}

// The frame of a help window from row 1 to `bottom`, columns 2 to 77, and its title.
void expect_help_window(const host::TextScreen& screen, int bottom, const std::string& title) {
    EXPECT_EQ(text(screen, 1, 2, 1), "┌");
    EXPECT_EQ(text(screen, 1, 77, 1), "┐");
    EXPECT_EQ(text(screen, bottom, 2, 1), "└");
    EXPECT_EQ(text(screen, bottom, 77, 1), "┘");
    EXPECT_NE(text(screen, 1, 2, 76).find(" " + title + " "), std::string::npos)
        << text(screen, 1, 2, 76);
    EXPECT_NE(text(screen, bottom, 2, 76).find(" Any key closes this window "), std::string::npos);
    EXPECT_EQ(test::row_attribute(screen, 2, 3, 74), 0x71);  // the blank row under the title
}

// Each screen's help key, then a key that would act there: it only closes the window, and the
// screen is as before the help key, cell for cell; row 0, which a 24-row terminal leaves out,
// is never drawn on.
TEST_F(HelpWindow, OpensOnEachScreenAndAnyKeyOnlyClosesIt) {
    struct Case {
        const char* where;
        std::vector<Key> to_screen;
        Key help;
        Key closing;  // what the key would do there without the window
        int bottom;
        const char* title;
        const char* first_key_line;
    };
    const std::vector<Case> cases = {
        {"picker",
         {},
         key_f1,
         key_enter,
         10,
         "Keys of the file picker",
         "arrows      choose an entry          Ctrl+L     draw again"},
        {"picker, Esc", {}, key_f1, key_esc, 10, "Keys of the file picker", "arrows"},
        {"roster",
         {key_right, key_enter},
         key_f1,
         key_down,
         8,
         "Keys of the party roster",
         "Up, Down  choose a member            Esc      back to the file picker"},
        {"roster, ?",
         {key_right, key_enter},
         question,
         key_esc,
         8,
         "Keys of the party roster",
         "Up, Down"},
        {"sheet",
         {key_right, key_enter, key_enter},
         key_f1,
         host::key_tab,
         12,
         "Keys of the character sheet",
         "Up, Down     choose a value          Esc                 leave, no save"},
        {"sheet, ?",
         {key_right, key_enter, key_enter},
         question,
         host::key_f10,
         12,
         "Keys of the character sheet",
         "Up, Down"},
        {"sheet, Down",
         {key_right, key_enter, key_enter},
         key_f1,
         key_down,
         12,
         "Keys of the character sheet",
         "Up, Down"},
    };
    for (const auto& [where, to_screen, help, closing, bottom, title, first_key_line] : cases) {
        SCOPED_TRACE(where);
        std::vector<Key> keys = to_screen;
        keys.push_back(help);
        keys.push_back(closing);
        const std::size_t before = to_screen.size();
        const auto result = run(keys);
        ASSERT_TRUE(result.ran_out_of_keys);  // the screen goes on after the closing key
        const auto frames = result.key_frames();
        ASSERT_EQ(frames.size(), keys.size() + 1);
        const host::TextScreen& shown = frames[before + 1].screen;
        expect_help_window(shown, bottom, title);
        EXPECT_EQ(text(shown, 3, 4, static_cast<int>(std::string(first_key_line).size())),
                  first_key_line);
        EXPECT_EQ(text(shown, 0, 0, 80), text(frames[before].screen, 0, 0, 80));
        EXPECT_EQ(test::screen_dump(frames.back().screen),
                  test::screen_dump(frames[before].screen));
        EXPECT_EQ(test::read_file(temp_.inside("A.SAV")), saved_);
    }
}

TEST_F(HelpWindow, AClickClosesIt) {
    const std::vector<Key> keys = {key_f1, host::key_mouse};
    const auto result = test::run_scripted(keys, flow::main, {{host::MouseAction::click, 10, 8}});
    const auto frames = result.key_frames();
    ASSERT_EQ(frames.size(), 3u);
    expect_help_window(frames[1].screen, 10, "Keys of the file picker");
    EXPECT_EQ(test::screen_dump(frames[2].screen), test::screen_dump(frames[0].screen));
}

// The sheet's window lists the values changed since it opened, from the values as loaded to
// those shown, however they got there; values changed and changed back are not listed.
TEST_F(HelpWindow, TheSheetListsTheValuesChangedOldToNew) {
    const std::vector<Key> open = {key_right, key_enter, key_enter};
    struct Case {
        const char* what;
        std::vector<Key> keys;
        std::vector<std::string> lines;  // from row 10 on
    };
    const Key up = host::key_up, left = host::key_left;
    const std::vector<Case> cases = {
        {"nothing", {}, {"No value has changed since the sheet opened."}},
        {"changed and changed back", {key_down, key_down, key_right, left}, {"No value"}},
        {"the age, the sex and a skill",
         {key_down, key_down, key_right, key_right, key_down, key_right, up, up, up, up,
          plain_key('7')},
         {"Changed since the sheet opened (old -> new):",
          "Age                 27 ->  29        Sex                Male -> Female",
          "Woodwise             5 ->   7"}},
        {"a name and an undone step",
         {key_enter, host::key_backspace, plain_key('y'), key_enter, key_down, key_down, key_right,
          plain_key('u')},
         {"Changed since the sheet opened (old -> new):", "Nickname: Aldo -> Aldy"}},
    };
    for (const auto& [what, steps, lines] : cases) {
        SCOPED_TRACE(what);
        std::vector<Key> keys = open;
        keys.insert(keys.end(), steps.begin(), steps.end());
        keys.push_back(key_f1);
        const auto result = run(keys);
        const host::TextScreen& shown = result.last_screen();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int row = 10 + static_cast<int>(i);
            EXPECT_EQ(text(shown, row, 4, static_cast<int>(lines[i].size())), lines[i]) << row;
        }
        EXPECT_EQ(text(shown, 3, 4, 8), "Up, Down");
    }
}

// Tab changes every number: the list fills the window down to row 23 and says how many it
// leaves out; the window ends on row 24, the last a 24-row terminal shows.
TEST_F(HelpWindow, MoreChangesThanRowsEndWithHowManyMore) {
    const auto result = run({key_right, key_enter, key_enter, host::key_tab, key_f1});
    const host::TextScreen& shown = result.last_screen();
    expect_help_window(shown, 24, "Keys of the character sheet");
    EXPECT_EQ(text(shown, 11, 4, 66),
              "Age                 27 ->  99        Endurance           40 ->  99");
    // 27 values, two to a line on rows 11 to 22: 24 shown, 3 more.
    EXPECT_EQ(text(shown, 23, 4, 15), "... and 3 more ");
}

}  // namespace
