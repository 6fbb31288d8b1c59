/*
 * Runs the file picker on scripted keys and mouse events and checks the screens it draws, the
 * result it returns and the state it leaves behind. Apart from the window memory test, the tests
 * go through pick(), whose run holds one screen for each key waited for: frame k shows the picker
 * after the first k keys, so a closing Esc is there to catch the effect of the key before it.
 * Folders are real ones from TempDir, which becomes the working directory, or lists made up in
 * FakeDirectories. The working directory, host::text_screen and the doomed variables outlive a
 * single pick.
 */
#include "screen/pick_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <random>

#include "screen/kit.h"
#include "support/directories.h"
#include "support/host_paths.h"
#include "support/picker_cases.h"
#include "support/picker_screen.h"
#include "support/scripted_run.h"

namespace {

using host::Key;
using host::key_down;
using host::key_end;
using host::key_enter;
using host::key_esc;
using host::key_left;
using host::key_right;
using host::key_up;
using host::plain_key;

// What a pick leaves to check: the recorded run beside the fields of the picker's result.
// read_a_key is false when the pick ended before a first key, as when no window could be opened.
struct Picked {
    test::ScriptedRun run;
    std::string path;
    int state;
    bool read_a_key;
};

// The picker as main calls it.
// Each host::key_mouse among the keys stands for the next of `mouse_events`.
Picked pick(const std::vector<Key>& keys, void (*on_open)() = nullptr,
            const std::vector<host::MouseEvent>& mouse_events = {}) {
    // The path starts as "?", so a test that expects an empty path passes only if the picker
    // itself emptied it.
    screen::PickResult result{"?", -1, false};
    auto run = test::run_scripted(
        keys,
        [&] {
            // The frame covers rows 8 to 12 and columns 4 to 35, which leaves an interior of rows
            // 9 to 11 and columns 5 to 34, 30 cells wide. 0x71 is the frame and its title, 0x70
            // the interior, 0x5E the bar. The positions and colours expected below follow from
            // these numbers.
            result = screen::pick_file({8, 4, 12, 35, 0, 0x71, 0x70, 0x5E, true, "*.SAV", on_open});
        },
        mouse_events);
    return {std::move(run), result.path, result.state, result.read_a_key};
}

// "(none)" equals no real path, so a comparison with a folder fails plainly when the system can
// name no working directory.
std::string working() {
    return host::working_directory().value_or("(none)");
}

// What a window routine removes while the picker is open.
std::string doomed;
// Set by a case that wants the folder removed as the picker opens; it keeps its value between
// cases, so it is cleared before each.
bool doomed_on_open = false;
// The picker takes a plain function pointer, which can carry no captured path, so the folder comes
// from doomed. remove_all on a path that is already gone removes nothing and is no error, so a
// second call does no harm.
void remove_doomed() {
    std::filesystem::remove_all(doomed);
}

// Entries share a row as far as the widest one allows, and the blanks left over are spread before,
// between and after them. The folder's own entry "../" counts as one of them.
TEST(PickFileLayout, EntriesPerRowAndStartColumns) {
    struct Case {
        std::vector<std::string> directories, files;
        // The widest entry in cells, called L below. A directory's closing slash counts, so
        // ABCDEFGHIJKL is 13 wide.
        int widest;
        std::vector<std::string> first_row;
        std::vector<int> columns;
    };
    // With L = 9 two entries leave 30 - 18 = 12 blanks, three gaps of 4: columns 9 and 9 + 9 + 4 =
    // 22. With L = 3 five entries leave 15 blanks for six gaps, 2 each and 3 over, and the first
    // column moves right by one more, to 8. With L = 13 there is one to a row, after 8 of the 17
    // blanks.
    const std::vector<Case> cases = {
        {{"a", "b", "c", "d", "e"}, {}, 3, {"../", "a/", "b/", "c/", "d/"}, {8, 13, 18, 23, 28}},
        {{},
         {"A.SAV", "B.SAV", "C.SAV", "D.SAV"},
         5,
         {"../", "A.SAV", "B.SAV", "C.SAV"},
         {7, 14, 21, 28}},
        {{}, {"ABCDE.SAV", "FGHIJ.SAV"}, 9, {"../", "ABCDE.SAV"}, {9, 22}},
        {{}, {"ABCDEFGH.SAV", "IJKLMNOP.SAV"}, 12, {"../", "ABCDEFGH.SAV"}, {7, 21}},
        {{"ABCDEFGHIJKL"}, {"A.SAV"}, 13, {"../"}, {13}},
    };
    for (const Case& c : cases) {
        // Made anew in each pass, so that no entry of one case is listed in the next.
        test::TempDir temp{test::TempDir::moves_in};
        for (const auto& name : c.directories) temp.make_directory(name);
        for (const auto& name : c.files) temp.make_file(name);
        const Picked picked = pick({key_esc});
        ASSERT_EQ(picked.run.key_frames().size(), 1u);
        const host::TextScreen& shown = picked.run.last_screen();
        for (std::size_t j = 0; j < c.columns.size(); ++j) {
            const int column = c.columns[j];
            const int width = static_cast<int>(c.first_row[j].size());
            EXPECT_EQ(test::row_text(shown, 9, column, width), test::host_path(c.first_row[j]))
                << "L " << c.widest << " entry " << j;
            EXPECT_EQ(shown.at(9, column - 1).character, ' ') << "L " << c.widest;
        }
        // The bar covers exactly L cells of the first entry.
        EXPECT_EQ(test::row_attribute(shown, 9, c.columns[0], c.widest), 0x5E) << c.widest;
        // The cells on either side of the bar keep the interior's colour, which catches a bar one
        // cell too wide at either end.
        EXPECT_EQ(shown.at(9, c.columns[0] - 1).attribute, 0x70) << c.widest;
        EXPECT_EQ(shown.at(9, c.columns[0] + c.widest).attribute, 0x70) << c.widest;
        // The bar starts in the first row, so the second row holds none of its colour.
        EXPECT_EQ(test::row_attribute(shown, 10, 5, 30), 0x70) << c.widest;
    }
}

TEST(PickFileLayout, TheWindowAndItsTitle) {
    test::TempDir temp{test::TempDir::moves_in};
    temp.make_file("ONE.SAV");
    const Picked picked = pick({key_esc});
    const host::TextScreen& shown = picked.run.last_screen();
    // The title depends on where the temporary folder lies, so its text and place are worked out
    // from the path instead of being written here.
    const auto title = test::picker_title(temp.inside());
    EXPECT_EQ(test::row_text(shown, 8, title.start, title.cells), title.text);
    EXPECT_EQ(test::row_attribute(shown, 8, 4, 32), 0x71);
    EXPECT_EQ(test::row_text(shown, 8, 4, 1), "┌");
    EXPECT_EQ(test::row_text(shown, 12, 4, 32), "└──────────────────────────────┘");
    EXPECT_EQ(test::row_text(shown, 10, 4, 1) + test::row_text(shown, 10, 35, 1), "││");
    EXPECT_EQ(test::row_attribute(shown, 12, 4, 32), 0x71);
    EXPECT_EQ(test::row_attribute(shown, 11, 5, 30), 0x70);
    // Closed again: the screen is as it was.
    EXPECT_EQ(host::text_screen, host::TextScreen{});
    EXPECT_EQ(picked.state, screen::kit_escape);
}

TEST(PickFileLayout, TitleCentredOrCut) {
    struct Case {
        std::string directory;
        std::string title;
        int start;
    };
    for (const auto& [directory, title, start] : {
             Case{"/", " /*.SAV ", 16},
             Case{"/GAMES/", " /GAMES/*.SAV ", 13},
             Case{"/games/fen", " /games/fen/*.SAV ", 11},
             Case{"/abcdefghijklmnopqrst", " /abcdefghijklmnopqrst/*.SAV ", 5},    // 29
             Case{"/abcdefghijklmnopqrs", " /abcdefghijklmnopqrs/*.SAV ", 6},      // 28
             Case{"/abcdefghijklmnopqrstu", " /abcdefghijklmnopqrstu/*.SAV ", 5},  // 30
             // Longer, the end is kept: a blank, "«", and the last 28 cells.
             Case{"/abcdefghijklmnopqrstuv", " «bcdefghijklmnopqrstuv/*.SAV ", 5},
             Case{"/abcdefghijklmnopqrstuvwxyz", " «fghijklmnopqrstuvwxyz/*.SAV ", 5},
             Case{"/home/player/games/fenmarrow/saves-from-2024", " «arrow/saves-from-2024/*.SAV ",
                  5},
         }) {
        // Made-up folders let the title be tested on paths of an exact length, which need not
        // exist on the machine.
        test::FakeDirectories fake;
        fake.pretended_working = test::host_path(directory);
        fake.listings[test::host_path(directory)] = {{"A.SAV", host::EntryKind::file}};
        const Picked picked = pick({key_esc});
        const host::TextScreen& shown = picked.run.last_screen();
        // Counts cells, not bytes: a UTF-8 continuation byte has the form 10xxxxxx and is left
        // out. "«" is two bytes and one cell, so the cut titles have 31 bytes and 30 cells.
        const auto length = static_cast<int>(
            std::count_if(title.begin(), title.end(), [](char c) { return (c & 0xC0) != 0x80; }));
        EXPECT_EQ(test::row_text(shown, 8, start, length), test::host_path(title)) << directory;
        // The cell before the title is the frame's line, or its corner when the title starts at
        // column 5. The next check does the same for the right-hand end, where the corner is
        // column 35.
        EXPECT_EQ(test::row_text(shown, 8, start - 1, 1), start > 5 ? "─" : "┌") << directory;
        EXPECT_EQ(test::row_text(shown, 8, start + length, 1), start + length < 35 ? "─" : "┐")
            << directory;
        // The made-up listing has no "..", and the picker adds none of its own.
        EXPECT_EQ(test::picker_names(shown), std::vector<std::string>{"A.SAV"});  // no "../"
    }
}

// The 18 entries of the shared key cases, as subdirectories of a real directory.
struct PickFileKeys : ::testing::Test {
    // Each test gets its own fixture, so the folder is fresh for each one and stays the same for
    // the picks within it.
    test::TempDir temp{test::TempDir::moves_in};
    PickFileKeys() {
        for (const char* name : test::eighteen_subdirectories) temp.make_directory(name);
    }

    // Plays each case in a pick of its own and looks at the last frame, the screen after the
    // case's keys and before the added Esc. The first name in the view is checked beside the bar,
    // since a bar on the right entry in a wrongly scrolled view would otherwise pass.
    void expect_after_keys(const std::vector<test::PickerKeysCase>& cases) {
        for (std::size_t k = 0; k < cases.size(); ++k) {
            std::vector<Key> keys = cases[k].keys;
            keys.push_back(key_esc);
            const Picked picked = pick(keys);
            const auto frames = picked.run.key_frames();
            // One frame to a key: none was left unread and the picker asked for no more. It also
            // makes sure that back() below has a frame to give.
            ASSERT_EQ(frames.size(), keys.size());
            EXPECT_EQ(test::picker_bar(frames.back().screen), test::host_path(cases[k].bar))
                << "case " << k;
            EXPECT_EQ(test::picker_names(frames.back().screen).at(0),
                      test::host_path(cases[k].view_top))
                << "case " << k;
            EXPECT_EQ(picked.state, screen::kit_escape);
            EXPECT_EQ(picked.path, "");
        }
    }
};

TEST_F(PickFileKeys, EachKeysRule) {
    expect_after_keys(test::picker_key_cases());
}

// The bar is walked back from the last entry. Frame 12, after End and eleven Lefts, has it on a5
// with a4 first in the view; the next Left reaches a4 without scrolling, and the one after leaves
// the view, which then starts at "../".
TEST_F(PickFileKeys, LeftFromTheViewsFirstEntryMovesTheViewUp) {
    std::vector<Key> keys = {key_end};
    for (int i = 0; i < 13; ++i) keys.push_back(key_left);
    keys.push_back(key_esc);
    const auto frames = pick(keys).run.key_frames();
    // Joins the bar's entry and the view's first entry after the first k keys, so that one
    // comparison covers both.
    const auto at = [&](std::size_t k) {
        return test::picker_bar(frames[k].screen) + " " +
               test::picker_names(frames[k].screen).at(0);
    };
    EXPECT_EQ(at(12), test::host_path("a5/ a4/"));
    EXPECT_EQ(at(13), test::host_path("a4/ a4/"));
    EXPECT_EQ(at(14), test::host_path("a3/ ../"));
}

TEST_F(PickFileKeys, SearchByFirstCharacter) {
    expect_after_keys(test::picker_search_cases());
}

// Where a name stands in the picker's interior (rows 9 to 11), for a click on it.
host::MouseEvent click_on(const host::TextScreen& screen, const std::string& name) {
    // Looks for the name with a blank on each side, so that it is not found inside a longer one.
    // The match starts at the blank, so 5 + at + 2 is the name's second cell: a match at 2 gives
    // column 9 for a name that starts in column 8. The name needs at least two cells.
    for (int row = 9; row <= 11; ++row) {
        // The interior's cells, ASCII names among blanks: a byte each.
        const std::size_t at = test::row_text(screen, row, 5, 30).find(" " + name + " ");
        if (at != std::string::npos) {
            return {host::MouseAction::click, static_cast<std::uint8_t>(row),
                    static_cast<std::uint8_t>(5 + at + 2)};
        }
    }
    // The failure is recorded without ending the test, as gtest's ASSERT macros cannot be used in
    // a function that returns a value. The caller goes on with a default event.
    ADD_FAILURE() << name << " is not in the view";
    return {};
}

// A click moves the bar to the entry, a click on the entry under the bar opens it; the wheel
// is PgUp and PgDn; a click beside the entries, on the frame or outside it does nothing.
TEST_F(PickFileKeys, ClicksAndTheWheel) {
    using host::MouseAction;
    // The places found in this pick hold for the later ones too, since the folder and the window
    // are the same and each pick starts afresh.
    const host::TextScreen first = pick({key_esc}).run.key_frames()[0].screen;
    const host::MouseEvent on_a3 = click_on(first, test::host_path("a3/"));
    const Picked clicked =
        pick({host::key_mouse, host::key_mouse, key_esc}, nullptr, {on_a3, on_a3});
    const auto frames = clicked.run.key_frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(test::picker_bar(frames[1].screen), test::host_path("a3/"));
    // The second click has opened a3, which shows in the title of the new window.
    EXPECT_NE(test::row_text(frames[2].screen, 8).find(test::host_path("a3/*.SAV")),
              std::string::npos);
    EXPECT_EQ(clicked.state, screen::kit_escape);

    for (const host::MouseEvent beside : {
             host::MouseEvent{MouseAction::click, 8, 10},         // the frame's top
             host::MouseEvent{MouseAction::click, 9, 4},          // its left side
             host::MouseEvent{MouseAction::click, 9, 36},         // outside it
             host::MouseEvent{MouseAction::click, 20, 10},        // below it
             host::MouseEvent{MouseAction::click, on_a3.row, 5},  // the margin before a column
         }) {
        // Frame 1 is the screen after the click. It must match the untouched first screen in full,
        // so neither the bar nor the view has moved.
        const auto still = pick({host::key_mouse, key_esc}, nullptr, {beside}).run.key_frames();
        EXPECT_EQ(still[1].screen.cells, first.cells)
            << int(beside.row) << "," << int(beside.column);
    }

    // The first turn is made outside the window and the second inside it: where the mouse stands
    // makes no difference to the wheel.
    const host::MouseEvent down{MouseAction::wheel_down, 3, 3};
    const host::MouseEvent up{MouseAction::wheel_up, 10, 10};
    const auto wheel =
        pick({host::key_mouse, host::key_mouse, key_esc}, nullptr, {down, up}).run.key_frames();
    const auto paged = pick({host::key_pgdn, host::key_pgup, key_esc}).run.key_frames();
    for (std::size_t k = 1; k <= 2; ++k) {
        EXPECT_EQ(wheel[k].screen.cells, paged[k].screen.cells) << "after turn " << k;
    }
    // Without this the comparison above would also pass if neither the wheel nor the paging keys
    // did anything.
    EXPECT_NE(wheel[1].screen.cells, first.cells);
}

TEST(PickFileSearch, TypedCharacterMatchesTheShownFirstCell) {
    test::TempDir temp{test::TempDir::moves_in};
    temp.make_file("\xc3\xa9t\xc3\xa9.SAV");  // été, whose first cell is 0x82
    temp.make_file("apple.SAV");
    // The key is compared with the cell on the screen, 0x82, and not with the name's first byte,
    // which is 0xC3 in UTF-8.
    const auto frames = pick({plain_key(0x82), key_esc}).run.key_frames();
    EXPECT_EQ(test::picker_bar(frames.back().screen), "été.SAV");
}

TEST(PickFileList, SortedByUnsignedBytesSubdirectoriesAmongFiles) {
    test::TempDir temp{test::TempDir::moves_in};
    // No two names differ only in case: on Windows they would be one file.
    for (const char* name : {"b.SAV", "C.SAV", "a.SAV", "\xc3\xa9.SAV", "_x.SAV", "0.SAV", "p.sav",
                             "notes.txt", "SAVE"}) {
        temp.make_file(name);
    }
    temp.make_directory("Z");
    temp.make_directory("m");
    const Picked picked = pick({key_esc});
    const std::vector<std::string> expected = test::host_paths(
        {"../", "0.SAV", "C.SAV", "Z/", "_x.SAV", "a.SAV", "b.SAV", "m/", "p.sav"});
    // The widest name, _x.SAV, has 6 cells, which puts three entries in a row; the three rows of
    // the view show nine.
    auto names = test::picker_names(picked.run.last_screen());
    EXPECT_EQ(names, expected);  // the tenth, é.SAV, is on the fourth row
    const auto end = pick({key_end, key_esc});
    EXPECT_EQ(test::picker_bar(end.run.last_screen()), "é.SAV");
}

TEST(PickFileList, AtMostFiveHundredSubdirectoriesTakenFirst) {
    // Files and subdirectories found interleaved; the subdirectories still come first.
    test::FakeDirectories fake;
    const std::string folder = test::host_path("/fake");
    fake.pretended_working = folder;
    // The listing's own ".." is one of the 500, and counts as a subdirectory.
    test::Listed listed = {{"..", host::EntryKind::directory}};
    for (int i = 0; i < 300; ++i) {
        char file[16], directory[16];
        std::snprintf(file, sizeof file, "f%03d.SAV", i);
        std::snprintf(directory, sizeof directory, "d%03d", i);
        listed.emplace_back(file, host::EntryKind::file);
        listed.emplace_back(directory, host::EntryKind::directory);
    }
    fake.listings[folder] = listed;
    // 301 subdirectories and the first 199 files found: f198.SAV last, in the second column.
    const auto end = pick({key_end, key_esc}).run.last_screen();
    EXPECT_EQ(test::picker_bar(end), "f198.SAV");
    // Names of 8 cells stand two to a row, so the view's three rows hold the last six of the 500.
    EXPECT_EQ(test::picker_names(end),
              (std::vector<std::string>{"f193.SAV", "f194.SAV", "f195.SAV", "f196.SAV", "f197.SAV",
                                        "f198.SAV"}));
    const auto subdirectory = pick({plain_key('d'), key_up, key_esc}).run.last_screen();
    EXPECT_EQ(test::picker_bar(subdirectory), test::host_path("d000/"));

    // More than 500 subdirectories: the search stops at 500 and no file is listed.
    listed = {{"..", host::EntryKind::directory}};
    for (int i = 0; i < 600; ++i) {
        char directory[16];
        std::snprintf(directory, sizeof directory, "d%03d", i);
        listed.emplace_back(directory, host::EntryKind::directory);
        listed.emplace_back("f.SAV", host::EntryKind::file);
    }
    fake.listings[folder] = listed;
    // "../" takes one of the 500 places and d000 to d498 take the other 499.
    EXPECT_EQ(test::picker_bar(pick({key_end, key_esc}).run.last_screen()),
              test::host_path("d498/"));
}

// The system may list a folder in any order; the same 500 are taken every time, the least
// names of the subdirectories and then of the files.
TEST(PickFileList, TheSameFiveHundredInWhateverOrderTheyAreFound) {
    test::FakeDirectories fake;
    const std::string folder = test::host_path("/fake");
    fake.pretended_working = folder;
    struct Folder {
        int subdirectories, files;
        const char* last;  // the bar after End
    };
    for (const auto& [subdirectories, files, last] : {
             Folder{20, 1000, "f478.SAV"},  // ../ and 20 subdirectories leave room for 479 files
             Folder{600, 10, "d498/"},      // no room for any file
         }) {
        test::Listed ascending = {{"..", host::EntryKind::directory}};
        for (int i = 0; i < subdirectories; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "d%03d", i);
            ascending.emplace_back(name, host::EntryKind::directory);
        }
        for (int i = 0; i < files; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%03d.SAV", i);
            ascending.emplace_back(name, host::EntryKind::file);
        }
        test::Listed descending(ascending.rbegin(), ascending.rend());
        test::Listed shuffled = ascending;
        // The seed is fixed for each case, so a failure in the shuffled order comes back on the
        // next run with the same library.
        std::shuffle(shuffled.begin(), shuffled.end(),
                     std::mt19937(static_cast<std::mt19937::result_type>(subdirectories)));
        // The same names go in three times in a different order, and the expected screens do not
        // change. The addresses tell the orders apart in the trace.
        for (const test::Listed* order : {&ascending, &descending, &shuffled}) {
            SCOPED_TRACE(order == &ascending    ? "ascending"
                         : order == &descending ? "descending"
                                                : "shuffled");
            fake.listings[folder] = *order;
            auto first = test::picker_names(pick({key_esc}).run.last_screen());
            // The first three are enough to show which subdirectories were kept. Were fewer shown,
            // resize would fill up with empty names and the comparison would fail.
            first.resize(3);
            EXPECT_EQ(first, test::host_paths({"../", "d000/", "d001/"}));
            EXPECT_EQ(test::picker_bar(pick({key_end, key_esc}).run.last_screen()),
                      test::host_path(last));
            // "../" and 498 subdirectories make 499 and leave one place for a file; from 499 on
            // there is none, and a search for f would have nothing to find.
            if (files > 0 && subdirectories < 499) {
                EXPECT_EQ(test::picker_bar(pick({plain_key('f'), key_esc}).run.last_screen()),
                          "f000.SAV");
            }
        }
    }
}

// The same limit on a real folder, whose order the system chooses: of 520 files 499 are listed,
// beside "../". The last entry shown is compared with the bar, not with a fixed name.
TEST(PickFileList, FiveHundredOfARealDirectory) {
    test::TempDir temp{test::TempDir::moves_in};
    for (int i = 0; i < 520; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.SAV", i);
        temp.make_file(name);
    }
    // 500 entries in rows of 2: the last row is full, the bar on its right-hand entry.
    const auto end = pick({key_end, key_esc}).run.last_screen();
    const auto names = test::picker_names(end);
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(test::picker_bar(end), names[5]);
}

#ifndef _WIN32  // FIFOs, devices and links; hidden by a leading "." (Windows hides by attribute)
TEST(PickFileList, OnlyWhatCanBeOpenedAsAFileOrEntered) {
    test::TempDir temp{test::TempDir::moves_in};
    temp.make_file("PLAIN.SAV");
    temp.make_file(".HIDDEN.SAV");
    temp.make_file("OTHER.TXT");
    temp.make_directory(".git");
    // These are made by relative name, which works because temp has moved into its folder. A call
    // that fails ends the test, since an entry that was never made would be missing from the list
    // for the wrong reason.
    ASSERT_EQ(mkfifo("FIFO.SAV", 0600), 0);
    ASSERT_EQ(symlink("/dev/null", "DEVICE.SAV"), 0);
    ASSERT_EQ(symlink("missing", "BROKEN.SAV"), 0);
    ASSERT_EQ(symlink("PLAIN.SAV", "LINK.SAV"), 0);
    const Picked picked = pick({key_esc});
    EXPECT_EQ(test::picker_names(picked.run.last_screen()),
              (std::vector<std::string>{"../", "LINK.SAV", "PLAIN.SAV"}));
}
#endif

TEST(PickFileList, AnEmptyDirectoryListsItsParent) {
    test::TempDir temp{test::TempDir::moves_in};
    const Picked picked = pick({key_esc});
    EXPECT_EQ(test::picker_names(picked.run.last_screen()), test::host_paths({"../"}));
    EXPECT_EQ(test::picker_bar(picked.run.last_screen()), test::host_path("../"));
}

#ifndef _WIN32  // Windows names are UTF-16: no stray bytes, no control characters
// Control characters and bytes that are not UTF-8 show as "?", one for each byte. The path must
// keep the real bytes, because a name made of question marks would point to another file or to
// none.
TEST(PickFileNames, ShownAsCellsReturnedAsBytes) {
    test::TempDir temp{test::TempDir::moves_in};
    temp.make_file("\x01\x1b\x7f.SAV");
    temp.make_file("\xff\xfe.SAV");
    const Picked picked = pick({key_right, key_right, key_enter});
    const auto frames = picked.run.key_frames();
    EXPECT_EQ(test::picker_names(frames[0].screen),
              (std::vector<std::string>{"???.SAV", "../", "??.SAV"}));  // 0x01 sorts first
    EXPECT_EQ(picked.state, screen::kit_ok);
    EXPECT_EQ(picked.path, temp.inside("\xff\xfe.SAV"));
}
#endif

// With 9 cells two entries fit in a row, at columns 9 and 22. Counted as 14 bytes the name would
// stand one to a row, in another column.
TEST(PickFileNames, WidthCountsCellsNotBytes) {
    test::TempDir temp{test::TempDir::moves_in};
    temp.make_file("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.SAV");  // 9 cells, 14 bytes
    const auto shown = pick({key_esc}).run.last_screen();
    EXPECT_EQ(test::row_text(shown, 9, 9, 3), test::host_path("../"));
    EXPECT_EQ(test::row_text(shown, 9, 22, 9), "ééééé.SAV");
}

// A file is cut to 29 cells and "~". A directory is cut one cell earlier, to 28 and "~", so that
// its slash stays and it can still be told from a file.
TEST(PickFileNames, WideNamesAreCutInsideTheInterior) {
    test::TempDir temp{test::TempDir::moves_in};
    const std::string long_file = std::string(40, 'F') + ".SAV";
    const std::string long_directory(35, 'D');
    temp.make_file(long_file);
    temp.make_directory(long_directory);
    const Picked picked = pick({key_down, key_down, key_esc});
    const auto shown = picked.run.last_screen();
    // One to a row from column 5, 30 cells each; the frame is untouched.
    EXPECT_EQ(test::row_text(shown, 9, 5, 30), test::host_path("../") + std::string(27, ' '));
    EXPECT_EQ(test::row_text(shown, 10, 5, 30), std::string(28, 'D') + test::host_path("~/"));
    EXPECT_EQ(test::row_text(shown, 11, 5, 30), std::string(29, 'F') + "~");
    EXPECT_EQ(test::row_attribute(shown, 11, 5, 30), 0x5E);
    for (int row = 9; row <= 11; ++row) {
        EXPECT_EQ(test::row_text(shown, row, 4, 1) + test::row_text(shown, row, 35, 1), "││");
        EXPECT_EQ(shown.at(row, 35).attribute, 0x71);
    }
    // The cut is for the screen alone: the path returned has the name at its full 44 characters.
    const Picked chosen = pick({key_end, key_enter});
    EXPECT_EQ(chosen.path, temp.inside(long_file));
}

// Walking into a folder changes the working directory, so the picker has to return to the start
// before it ends. The path is therefore a full one: a bare party.sav would be looked for in the
// wrong folder.
TEST(PickFileWalk, IntoASubdirectoryAndBackToTheStart) {
    test::TempDir temp{test::TempDir::moves_in};
    temp.make_directory("GAMES");
    temp.make_file("GAMES/party.sav");
    temp.make_file("TOP.SAV");
    const Picked picked = pick({plain_key('G'), key_enter, key_right, key_enter});
    const auto frames = picked.run.key_frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(test::picker_names(frames[0].screen), test::host_paths({"../", "GAMES/", "TOP.SAV"}));
    // A new window on the subdirectory, bar on its first entry.
    const host::TextScreen& inside = frames[2].screen;
    EXPECT_EQ(test::picker_names(inside), test::host_paths({"../", "party.sav"}));
    EXPECT_EQ(test::picker_bar(inside), test::host_path("../"));
    const auto title = test::picker_title(temp.inside("GAMES"));
    EXPECT_EQ(test::row_text(inside, 8, title.start, title.cells), title.text);
    EXPECT_EQ(picked.state, screen::kit_ok);
    EXPECT_EQ(picked.path, temp.inside("GAMES/party.sav"));
    EXPECT_EQ(working(), temp.inside());
    EXPECT_EQ(host::text_screen, host::TextScreen{});
    EXPECT_EQ(screen::open_window_count(), 0);
}

TEST(PickFileWalk, EscapeOrUpwardsStillEndsInTheStart) {
    test::TempDir temp{test::TempDir::moves_in};
    temp.make_directory("A/B");
    struct Case {
        std::vector<Key> keys;
        int state;
    };
    for (const auto& [keys, state] : {
             Case{{plain_key('A'), key_enter, plain_key('B'), key_enter, key_esc},
                  screen::kit_escape},
             Case{{key_enter, key_esc}, screen::kit_escape},  // up to the parent
             Case{{key_enter, key_enter, key_esc}, screen::kit_escape},
         }) {
        const Picked picked = pick(keys);
        EXPECT_EQ(picked.state, state);
        EXPECT_EQ(working(), temp.inside());
        // A frame for each key shows that Enter led to another window each time and that the walk
        // ended with Esc, not before.
        EXPECT_EQ(picked.run.key_frames().size(), keys.size());
    }
    // Only the title is checked here, since what else lies in the parent folder depends on the
    // machine.
    const auto parent = pick({key_enter, key_esc}).run.key_frames();
    const auto up = test::picker_title(temp.path.parent_path().string());
    EXPECT_EQ(test::row_text(parent[1].screen, 8, up.start, up.cells), up.text);
}

// A folder that cannot be walked into is named with the reason; then the pick ends as a
// failed change, back in the start.
TEST(PickFileStates, AFolderThatCannotBeOpenedIsNamedWithTheReason) {
    // Each case sets up one way for the walk to fail, through the fake or through doomed_on_open,
    // and names the reason the message must give. The lambdas capture nothing, so that they turn
    // into plain function pointers.
    struct Case {
        const char* what;
        void (*arrange)(const test::TempDir&, test::FakeDirectories&);
        const char* reason;
    };
    const Case cases[] = {
        {"removed before it is entered",
         [](const test::TempDir&, test::FakeDirectories&) { doomed_on_open = true; },
         "It is no longer there."},
        {"not to be entered",
         [](const test::TempDir&, test::FakeDirectories& fake) {
             // Refused when the picker changes into it, so the fake knows it by its bare name. The
             // cases below fail after the folder has been entered and go by the full path.
             fake.unenterable.insert("locked");
         },
         "Access to it is refused."},
        {"entered but not read",
         [](const test::TempDir& temp, test::FakeDirectories& fake) {
             fake.unreadable.insert(temp.inside("locked"));
         },
         "Access to it is refused."},
        {"unreadable for another reason",
         [](const test::TempDir& temp, test::FakeDirectories& fake) {
             fake.unreadable.insert(temp.inside("locked"));
             // The reason follows the error: with the fake's refusal left as it is the message
             // speaks of access, with EIO of entries that cannot be read.
             fake.refusal = EIO;
         },
         "Its entries cannot be read."},
        {"its path too long for the system",
         [](const test::TempDir& temp, test::FakeDirectories& fake) {
             fake.working_errors[temp.inside("locked")] = ENAMETOOLONG;
         },
         "Its path is too long."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir temp{test::TempDir::moves_in};
        temp.make_directory("locked");
        doomed = temp.inside("locked");
        // Cleared before arrange, which may set it, and read by the pick after that; in another
        // order the first case's choice would be lost or would carry over to the next ones.
        doomed_on_open = false;
        test::FakeDirectories fake;
        c.arrange(temp, fake);
        // The letter l puts the bar on the folder and Enter tries to open it. The x closes the
        // message, so frame 2, taken while that key is awaited, shows the message.
        const Picked picked = pick({plain_key('l'), key_enter, plain_key('x')},
                                   doomed_on_open ? remove_doomed : nullptr);
        EXPECT_EQ(picked.state, screen::kit_directory_failed);
        EXPECT_EQ(picked.path, "");
        const auto frames = picked.run.key_frames();
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(test::row_text(frames[2].screen, 9, 5, 25), "Cannot open folder locked");
        const int width = static_cast<int>(std::string_view(c.reason).size());
        EXPECT_EQ(test::row_text(frames[2].screen, 10, 5, width), c.reason);
        EXPECT_EQ(test::row_attribute(frames[2].screen, 10, 5, width), 0x7F);
        EXPECT_EQ(working(), temp.inside());
        // The last change of folder goes back to the start, also when the folder had already been
        // entered.
        EXPECT_EQ(fake.changes.back(), temp.inside());
        EXPECT_EQ(screen::open_window_count(), 0);
        EXPECT_EQ(host::text_screen, host::TextScreen{}) << "the message put back what it covered";
        EXPECT_TRUE(picked.read_a_key);
    }
}

// A name too long for the heading's line gets lines of its own, the whole of it, so that two
// names alike at the start can be told apart.
TEST(PickFileStates, ALongFolderNameGetsLinesOfItsOwn) {
    test::TempDir temp{test::TempDir::moves_in};
    const std::string name = "a folder with a name longer than the window";
    temp.make_directory(name);
    test::FakeDirectories fake;
    fake.unenterable.insert(name);
    // Right moves the bar from "../" to the folder.
    const Picked picked = pick({key_right, key_enter, plain_key('x')});
    const auto frames = picked.run.key_frames();
    ASSERT_EQ(frames.size(), 3u);
    // This window's right side is in column 34, so 30 cells from column 5 take in 28 of text, a
    // blank and the frame. The name breaks after 28 characters, the last of them the blank behind
    // "longer", and the reason moves down to row 12.
    EXPECT_EQ(test::row_text(frames[2].screen, 9, 5, 30), "Cannot open folder           │");
    EXPECT_EQ(test::row_text(frames[2].screen, 10, 5, 30), name.substr(0, 28) + " │");
    EXPECT_EQ(test::row_text(frames[2].screen, 11, 5, 30), "than the window              │");
    EXPECT_EQ(test::row_text(frames[2].screen, 12, 5, 24), "Access to it is refused.");
}

// The listing is empty, without even a "..", so there is nothing to put the bar on. The picker
// ends without asking for a key, and its one change of folder is to the folder it started in.
TEST(PickFileStates, NothingToListInTheRoot) {
    test::FakeDirectories fake;
    const std::string root = test::host_path("/");
    fake.pretended_working = root;
    fake.listings[root] = {};
    const Picked picked = pick({});
    EXPECT_EQ(picked.state, screen::kit_nothing_to_list);
    EXPECT_EQ(picked.path, "");
    EXPECT_TRUE(picked.run.key_frames().empty());  // no window, no key
    EXPECT_FALSE(picked.run.ran_out_of_keys);
    EXPECT_EQ(host::text_screen, host::TextScreen{});
    EXPECT_EQ(fake.changes, std::vector<std::string>{root});
}

// With no window allowed the picker fails at once and reads no key. With one allowed, its first
// window opens and takes S and Enter, and the window for SUB is refused. In both cases the picker
// is back in the start with nothing left open.
TEST(PickFileStates, NotEnoughMemoryForAWindow) {
    test::TempDir temp{test::TempDir::moves_in};
    temp.make_directory("SUB");
    struct Case {
        int windows;
        std::vector<Key> keys;
        bool no_key;
    };
    for (const auto& [windows, keys, no_key] : {
             Case{0, {}, true},
             Case{1, {plain_key('S'), key_enter}, false},
         }) {
        screen::PickResult picked{"?", -1, false};
        // The limit is set inside the run, just before the call, which is why pick() is not used
        // here. Older C++ lets no lambda capture a structured binding by its name, so windows goes
        // in as w.
        auto run = test::run_scripted(keys, [&, w = windows] {
            screen::limit_window_memory(w);
            picked = screen::pick_file({8, 4, 12, 35, 0, 0x71, 0x70, 0x5E, true, "*.SAV", nullptr});
        });
        EXPECT_EQ(picked.state, screen::kit_out_of_memory) << windows;
        EXPECT_EQ(screen::kit_error, screen::kit_out_of_memory) << "as the window left it";
        EXPECT_EQ(picked.path, "");
        EXPECT_EQ(picked.read_a_key, !no_key) << windows;
        EXPECT_EQ(working(), temp.inside());
        EXPECT_EQ(screen::open_window_count(), 0);
        // Lifts the limit, which would otherwise stay in force for the next picks.
        screen::limit_window_memory(-1);
    }
}

#ifndef _WIN32  // Windows removes no working directory
TEST(PickFileStates, TheStartingDirectoryRemovedWhileOpen) {
    test::TempDir temp{test::TempDir::moves_in};
    doomed = temp.inside("start");
    // Makes the folder again for each round, since the picker's window routine removes it. The
    // path is a full one, so mkdir works even if the last round left a working directory that no
    // longer exists.
    const auto start_in_doomed = [] {
        return mkdir(doomed.c_str(), 0700) == 0 && host::change_directory(doomed);
    };
    // Esc in it, or Esc after walking up to its parent: either way it cannot be gone back to.
    for (const std::vector<Key>& keys : {std::vector<Key>{key_esc}, {key_enter, key_esc}}) {
        ASSERT_TRUE(start_in_doomed());
        // remove_doomed runs as the picker opens its window, when the start is already known, so
        // the loss shows when the picker tries to go back.
        const Picked picked = pick(keys, remove_doomed);
        EXPECT_EQ(picked.run.key_frames().size(), keys.size());
        EXPECT_EQ(picked.state, screen::kit_start_directory_gone);
        EXPECT_EQ(picked.path, "");
        EXPECT_EQ(screen::open_window_count(), 0);
        EXPECT_TRUE(picked.read_a_key);
    }
    // Started in a directory that is already gone: no window, no key.
    ASSERT_TRUE(start_in_doomed());
    // Removed before the pick instead of during it: the picker cannot learn where it starts, so it
    // ends before it opens a window or reads a key.
    remove_doomed();
    const Picked again = pick({});
    EXPECT_EQ(again.state, screen::kit_start_directory_gone);
    EXPECT_TRUE(again.run.key_frames().empty());
    EXPECT_FALSE(again.read_a_key);
}
#endif

}  // namespace
