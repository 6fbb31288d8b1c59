#include "flow/program.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "character/record.h"
#include "screen/kit.h"
#include "screen/pick_file.h"
#include "support/directories.h"
#include "support/host_paths.h"
#include "support/picker_screen.h"
#include "support/record_oracle.h"
#include "support/scripted_run.h"

namespace {

using host::key_enter;
using host::key_esc;
using host::key_right;
using host::plain_key;

// The fallback text equals no path a test compares with, so a failed lookup shows up as a plain
// mismatch.
std::string working() {
    return host::working_directory().value_or("(none)");
}

// The closing prompt's cells on row 24, all on black.
struct CellRun {
    // Columns count from 0, and count is in cells, not bytes: "─" is three bytes in UTF-8 but
    // fills one cell.
    int first, count;
    const char* text;
    std::uint8_t attribute;
};
// The runs join without a gap: columns 26 to 54, 29 cells. With the 26 blanks before them and the
// 25 after them they make up the 80 columns of the row.
constexpr std::array<CellRun, 7> closing_prompt = {{
    {26, 1, "─", 0x08},
    {27, 1, "─", 0x07},
    {28, 2, "─ ", 0x0F},
    {30, 22, "Hit a key to continue ", 0x0E},
    {52, 1, "─", 0x0F},
    {53, 1, "─", 0x07},
    {54, 1, "─", 0x08},
}};

// Checks the whole row, blanks included, so leftovers of a window or of an earlier line on either
// side of the prompt fail too.
void expect_closing_prompt(const host::TextScreen& shown) {
    for (const auto& [first, count, text, attribute] : closing_prompt) {
        EXPECT_EQ(test::row_text(shown, 24, first, count), text) << first;
        EXPECT_EQ(test::row_attribute(shown, 24, first, count), attribute) << first;
    }
    EXPECT_EQ(test::row_text(shown, 24, 0, 26), std::string(26, ' '));
    EXPECT_EQ(test::row_attribute(shown, 24, 0, 26), 0x07);
    EXPECT_EQ(test::row_text(shown, 24, 55, 25), std::string(25, ' '));
    EXPECT_EQ(test::row_attribute(shown, 24, 55, 25), 0x07);
}

// 33 characters long, which is the width expect_finished reads from column 23.
const std::string finished = "Finished with editing characters.";

// With is_there false the cells must be blank, so a line that is only partly drawn or partly wiped
// fails as well.
void expect_finished(const host::TextScreen& shown, bool is_there) {
    const std::string cells = test::row_text(shown, 18, 23, 33);
    if (is_there) {
        EXPECT_EQ(cells, finished);
        EXPECT_EQ(test::row_attribute(shown, 18, 23, 33), 0x0F);
    } else {
        EXPECT_EQ(cells, std::string(33, ' '));
    }
}

// Nothing of a window is left in rows 8 to 12, left of the key-help box.
void expect_no_window(const host::TextScreen& shown) {
    for (int row = 8; row <= 12; ++row) {
        EXPECT_EQ(test::row_text(shown, row, 0, 37), std::string(37, ' ')) << row;
        EXPECT_EQ(test::row_attribute(shown, row, 0, 37), 0x07) << row;
    }
}

// Reads the live screen, not a recorded frame, so it has to be called after run_scripted has
// returned. The ASSERT leaves this helper at the first wrong cell instead of reporting every cell
// of the screen; the calling test goes on.
void expect_plain_screen_at_the_end() {
    for (const host::Cell& cell : host::text_screen.cells) {
        ASSERT_EQ(cell, (host::Cell{' ', 0x07}));
    }
    EXPECT_TRUE(host::text_screen.cursor.visible);
    EXPECT_EQ(host::text_screen.cursor.row, 0);
    EXPECT_EQ(host::text_screen.cursor.column, 0);
}

TEST(ProgramRun, EscInThePickerEndsWithFinishedAndThePrompt) {
    // moves_in makes the temporary folder the working directory, and that is the folder the picker
    // lists first.
    test::TempDir temp{test::TempDir::moves_in};
    temp.make_file("ONE.SAV");
    // Esc leaves the picker and 'x' answers the closing prompt. A further wait would run out of
    // keys, a missing one would change the frame count.
    const auto run = test::run_scripted({key_esc, plain_key('x')}, flow::main);
    EXPECT_FALSE(run.ran_out_of_keys);
    const auto frames = run.key_frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(test::picker_names(frames[0].screen), test::host_paths({"../", "ONE.SAV"}));
    expect_no_window(frames[1].screen);
    expect_finished(frames[1].screen, true);
    expect_closing_prompt(frames[1].screen);
    expect_plain_screen_at_the_end();
}

// The keys walk two folders down before Esc. The working directory is compared after the run, so
// main has to come back from GAMES/DEEP by itself.
TEST(ProgramRun, EscAfterWalkingInLeavesTheStartingDirectoryCurrent) {
    test::TempDir temp{test::TempDir::moves_in};
    temp.make_directory("GAMES/DEEP");
    const auto run = test::run_scripted(
        {plain_key('G'), key_enter, plain_key('D'), key_enter, key_esc, plain_key('x')},
        flow::main);
    const auto frames = run.key_frames();
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(working(), temp.inside());
    expect_finished(frames[5].screen, true);
    expect_closing_prompt(frames[5].screen);
}

TEST(ProgramRun, AfterTheRosterThePickerStartsAfresh) {
    test::TempDir temp{test::TempDir::moves_in};
    temp.make_directory("GAMES");
    // The file has the least size a usable save may have; with one byte less the pick would end in
    // a message instead of the roster.
    temp.make_file("GAMES/party.sav", std::string(test::record::least_size, 'x'));
    temp.make_file("TOP.SAV");
    // Letter and Enter walk into GAMES, Right moves the bar from ../ to the file and Enter picks
    // it. The first Esc leaves the roster (frame 4), the second the picker (frame 5), and 'x'
    // answers the prompt (frame 6).
    const auto run = test::run_scripted(
        {plain_key('G'), key_enter, key_right, key_enter, key_esc, key_esc, plain_key('x')},
        flow::main);
    EXPECT_FALSE(run.ran_out_of_keys);
    const auto frames = run.key_frames();
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_EQ(test::row_text(frames[4].screen, 13, 11, 13), " Esc to Quit ") << "the roster";
    // The roster came and went; the next pick lists the start, bar on its first entry.
    EXPECT_EQ(test::picker_names(frames[5].screen), test::host_paths({"../", "GAMES/", "TOP.SAV"}));
    // The bar stands on ../ and not on GAMES/, the folder walked into before: no position is
    // carried over from the earlier pick.
    EXPECT_EQ(test::picker_bar(frames[5].screen), test::host_path("../"));
    EXPECT_EQ(working(), temp.inside());
    expect_finished(frames[6].screen, true);
}

// fenedit FILE: the roster of FILE first, then the picker of its folder, as after a pick.
TEST(ProgramRun, AStartFileOpensItsRosterAtOnceWithItsFolderBehind) {
    test::TempDir temp{test::TempDir::moves_in};
    temp.make_file("A.SAV", std::string(test::record::least_size, 'a'));
    std::string party(test::record::least_size, '\0');
    // All bytes are NUL except the first member's real name, so finding "Brand" on the roster
    // shows that B.SAV was opened and not A.SAV.
    party.replace(test::record::at(0, test::record::real_name), 5, "Brand");
    temp.make_file("B.SAV", party);
    // A save_path that is set when main begins replaces the first pick. Hence the first Esc
    // already belongs to the roster and only the second to the picker.
    const auto run = test::run_scripted({key_esc, key_esc, plain_key('x')}, [&] {
        character::save_path = temp.inside("B.SAV");
        flow::main();
    });
    EXPECT_FALSE(run.ran_out_of_keys);
    const auto frames = run.key_frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(test::row_text(frames[0].screen, 13, 11, 13), " Esc to Quit ") << "the roster";
    EXPECT_NE(test::screen_dump(frames[0].screen).find("Brand"), std::string::npos);
    EXPECT_EQ(test::picker_names(frames[1].screen), test::host_paths({"../", "A.SAV", "B.SAV"}));
    expect_finished(frames[2].screen, true);
}

TEST(ProgramRun, AFailedChangeSaysWhyAndShowsThePickerAgain) {
    test::TempDir temp{test::TempDir::moves_in};
    temp.make_directory("locked");
    test::FakeDirectories fake;
    // The folder exists on disk and is listed as usual; only entering it is refused. Taking away
    // its permission bits would not do for root, who can enter it all the same.
    fake.unenterable.insert("locked");
    const auto run = test::run_scripted(
        {plain_key('l'), key_enter, plain_key('x'), key_esc, plain_key('x')}, flow::main);
    const auto frames = run.key_frames();
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(test::picker_bar(frames[1].screen), test::host_path("locked/"));
    // Frame 2 is the message, which 'x' dismisses. In frame 3 the picker has started over with the
    // bar on ../, although it stood on locked/ when the change failed.
    EXPECT_EQ(test::row_text(frames[2].screen, 9, 5, 25), "Cannot open folder locked");
    EXPECT_EQ(test::row_text(frames[2].screen, 10, 5, 24), "Access to it is refused.");
    EXPECT_EQ(test::picker_bar(frames[3].screen), test::host_path("../"));
    expect_finished(frames[4].screen, true);
}

// The start is removed while the user is in a sibling folder: a file chosen there still opens,
// and the run ends once the roster is left, since the start cannot be listed again.
TEST(ProgramRun, AFileChosenAfterTheStartWasRemovedStillOpens) {
    test::TempDir temp{test::TempDir::moves_in};
    temp.make_directory("start");
    temp.make_directory("sibling");
    temp.make_file("sibling/PARTY.SAV", std::string(2181, 'x'));
    const std::string start = temp.inside("start"), sibling = temp.inside("sibling");
    // The run has to begin inside the folder that is removed later, so this change comes before
    // flow::main.
    ASSERT_TRUE(host::change_directory(start));
    test::FakeDirectories fake;
    // The hook acts when the sibling is about to be listed, after the picker has moved out of the
    // start. The start is empty, so remove succeeds, and a later listing of the sibling finds
    // nothing to remove, which is no error.
    fake.before_listing = [&](const std::string& path) {
        if (path == sibling) std::filesystem::remove(start);
    };
    // Enter on ../ goes up, 's' and Enter go into the sibling, Right and Enter pick the file, and
    // Esc leaves the roster. 'x' answers the message and 'y' the prompt. The name start also
    // begins with 's'; the script relies on the bar reaching sibling.
    const auto run = test::run_scripted({key_enter, plain_key('s'), key_enter, key_right, key_enter,
                                         key_esc, plain_key('x'), plain_key('y')},
                                        flow::main);
    EXPECT_FALSE(run.ran_out_of_keys);
    const auto frames = run.key_frames();
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_EQ(test::picker_bar(frames[4].screen), "PARTY.SAV");
    EXPECT_EQ(test::row_text(frames[5].screen, 13, 11, 13), " Esc to Quit ") << "the roster";
    EXPECT_EQ(test::row_text(frames[6].screen, 10, 5, 26), "in was removed or renamed,");
    expect_finished(frames[7].screen, false);
    expect_closing_prompt(frames[7].screen);
}

TEST(ProgramRun, NothingToListShowsNotFoundThenThePromptAlone) {
    test::FakeDirectories fake;
    // In a temporary folder the picker has at least ../ to show. The root has no parent, so an
    // empty listing there leaves it without any entry.
    fake.pretended_working = test::host_path("/");
    fake.listings[test::host_path("/")] = {};
    const auto run = test::run_scripted({plain_key('x'), plain_key('y')}, flow::main);
    EXPECT_FALSE(run.ran_out_of_keys);
    const auto frames = run.key_frames();
    ASSERT_EQ(frames.size(), 2u);
    const host::TextScreen& found = frames[0].screen;
    EXPECT_EQ(test::row_text(found, 8, 3, 32), "┌──────────────────────────────┐");
    EXPECT_EQ(test::row_text(found, 10, 3, 32), "└──────────────────────────────┘");
    EXPECT_EQ(test::row_attribute(found, 8, 3, 32), 0x71);
    EXPECT_EQ(test::row_text(found, 9, 3, 32), "│ File not found: *.SAV        │");
    // The 21 cells of the text are columns 5 to 25 in 0x7F. The fill behind them, columns 26 to
    // 33, keeps the frame's 0x71, as does the blank at column 4.
    EXPECT_EQ(test::row_attribute(found, 9, 5, 21), 0x7F);
    EXPECT_EQ(test::row_attribute(found, 9, 26, 8), 0x71);
    EXPECT_EQ(found.at(9, 4).attribute, 0x71);
    expect_no_window(frames[1].screen);
    expect_finished(frames[1].screen, false);
    expect_closing_prompt(frames[1].screen);
    expect_plain_screen_at_the_end();
}

// With no memory for its window the not-found message draws nothing and waits for no key: its
// cells would otherwise stay on the backdrop for good.
TEST(ProgramRun, NothingToListWithoutMemoryForTheWindowGoesStraightToThePrompt) {
    test::FakeDirectories fake;
    fake.pretended_working = test::host_path("/");
    fake.listings[test::host_path("/")] = {};
    const auto run = test::run_scripted({plain_key('y')}, [] {
        screen::limit_window_memory(0);
        flow::main();
    });
    // Puts the limit back before the first ASSERT, which could leave the test early and pass the
    // shortage on to the tests after it.
    screen::limit_window_memory(-1);
    EXPECT_FALSE(run.ran_out_of_keys);
    const auto frames = run.key_frames();
    ASSERT_EQ(frames.size(), 1u);
    expect_no_window(frames[0].screen);
    expect_finished(frames[0].screen, false);
    expect_closing_prompt(frames[0].screen);
    expect_plain_screen_at_the_end();
}

// A picker that cannot go on ends the run: its message, if a window can open, then the
// closing prompt alone, and a plain screen.
TEST(ProgramRun, APickerThatCannotGoOnEndsTheRunWithAMessage) {
    struct Line {
        int row;
        const char* text;
    };
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture; they get the folder and the
        // fake as arguments. It is called inside the scripted run, just before main.
        void (*arrange)(const test::TempDir&, test::FakeDirectories&);
        std::vector<Line> message;  // from column 5, in 0x7F; none when no window can open
    };
    const Case cases[] = {
#ifndef _WIN32  // Windows removes no working directory
        {"the starting directory is gone",
         [](const test::TempDir& temp, test::FakeDirectories&) {
             const std::string gone = temp.inside("gone");
             ASSERT_TRUE(std::filesystem::create_directory(gone));
             // The order matters: the folder has to be the working directory before it is removed.
             // An ASSERT failing here only leaves the lambda, and main would still run.
             ASSERT_TRUE(host::change_directory(gone));
             ASSERT_TRUE(std::filesystem::remove(gone));
         },
         {{9, "The folder this run started"},
          {10, "in was removed or renamed,"},
          {11, "so no file can be listed."}}},
#endif
        {"the starting directory's path is too long",
         [](const test::TempDir& temp, test::FakeDirectories& fake) {
             fake.working_errors[temp.inside()] = ENAMETOOLONG;
         },
         {{9, "The path of the folder this"},
          {10, "run started in is too long,"},
          {11, "so no file can be listed."}}},
        {"the starting directory cannot be read",
         [](const test::TempDir& temp, test::FakeDirectories& fake) {
             fake.unreadable.insert(temp.inside());
         },
         {{9, "The folder this run started"},
          {10, "in cannot be read, so no"},
          {11, "file can be listed."}}},
        // Memory stays short for any window: not even the message can be shown, and the picker
        // is not shown again and again.
        {"no memory for any window",
         [](const test::TempDir&, test::FakeDirectories& fake) {
             // Goes with the rule that the picker is not shown again and again: a run that kept
             // coming back to it would use up these five listings.
             fake.listings_allowed = 5;
             screen::limit_window_memory(0);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir temp{test::TempDir::moves_in};
        test::FakeDirectories fake;
        const bool shown = !c.message.empty();
        // Without a window there is no message to answer, so only the prompt's key is supplied. A
        // wait for a message that nobody can see would take that key and leave none for the
        // prompt.
        const auto run = test::run_scripted(
            shown ? std::vector{plain_key('x'), plain_key('y')} : std::vector{plain_key('y')}, [&] {
                c.arrange(temp, fake);
                flow::main();
            });
        screen::limit_window_memory(-1);
        EXPECT_FALSE(run.ran_out_of_keys);
        const auto frames = run.key_frames();
        ASSERT_EQ(frames.size(), shown ? 2u : 1u);
        if (shown) {
            // The not-found window's frame, clear of the key-help box.
            EXPECT_EQ(test::row_text(frames[0].screen, 8, 3, 32),
                      "┌──────────────────────────────┐");
            // The frame covers columns 3 to 34, so column 35 is the first cell to its right and
            // must still be plain.
            EXPECT_EQ(frames[0].screen.at(9, 35), (host::Cell{' ', 0x07}));
        }
        for (const auto& [row, text] : c.message) {
            // The texts are plain ASCII, so bytes and cells agree: "file can be listed." is 19 of
            // both.
            const int width = static_cast<int>(std::string_view(text).size());
            EXPECT_EQ(test::row_text(frames[0].screen, row, 5, width), text);
            EXPECT_EQ(test::row_attribute(frames[0].screen, row, 5, width), 0x7F) << text;
        }
        expect_no_window(frames.back().screen);
        expect_finished(frames.back().screen, false);
        expect_closing_prompt(frames.back().screen);
        expect_plain_screen_at_the_end();
    }
}

// Ctrl+L on every screen, the name editor and the closing prompt among them: every cell is
// sent again and nothing else happens; the run and the file are as without it.
TEST(ProgramRun, CtrlLRepaintsEveryScreenAndIsNoKeyOfAny) {
    test::TempDir temp{test::TempDir::moves_in};
    std::string bytes(test::record::least_size, 'a');
    bytes.replace(test::record::at(0, test::record::nickname), test::record::nickname.width,
                  test::record::nickname.width, '\0');  // room to type
    temp.make_file("A.SAV", bytes);
    const host::Key ctrl_l = host::key_ctrl_l;
    // picker, roster, sheet, name editor, sheet, roster, picker, closing prompt
    const std::vector<host::Key> with = {
        ctrl_l,    key_right, key_enter,      ctrl_l,    key_enter, ctrl_l,
        key_enter, ctrl_l,    plain_key('x'), key_enter, ctrl_l,    key_esc,
        ctrl_l,    key_esc,   ctrl_l,         key_esc,   ctrl_l,    plain_key('x')};
    std::vector<host::Key> without;
    for (const host::Key key : with) {
        if (key != ctrl_l) without.push_back(key);
    }
    const auto plain = test::run_scripted(without, flow::main);
    const auto repainted = test::run_scripted(with, flow::main);
    EXPECT_FALSE(plain.ran_out_of_keys);
    EXPECT_FALSE(repainted.ran_out_of_keys);
    EXPECT_EQ(repainted.backend.repaints(), 8);
    EXPECT_EQ(plain.backend.repaints(), 0);
    const auto frames = repainted.key_frames();
    ASSERT_EQ(frames.size(), with.size());
    std::vector<std::string> after_each;  // the screen once each key other than Ctrl+L is read
    for (std::size_t i = 0; i < with.size(); ++i) {
        if (with[i] == ctrl_l) {
            EXPECT_EQ(test::screen_dump(frames[i + 1].screen), test::screen_dump(frames[i].screen))
                << "Ctrl+L as key " << i << " changed the screen";
        } else {
            after_each.push_back(test::screen_dump(frames[i].screen));
        }
    }
    const auto plain_frames = plain.key_frames();
    ASSERT_EQ(plain_frames.size(), after_each.size());
    for (std::size_t i = 0; i < after_each.size(); ++i) {
        EXPECT_EQ(after_each[i], test::screen_dump(plain_frames[i].screen)) << "key " << i;
    }
    EXPECT_EQ(test::row_text(frames[9].screen, 8, 23, 1), "x");  // typed in the name editor
    std::ifstream file("A.SAV", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), bytes);
}

}  // namespace
