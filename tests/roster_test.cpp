// The party roster as the user sees it at each key: its window, the names from the file, the
// bar, the keys it takes and ignores, and the files it refuses to open.
#include "flow/roster.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "character/record.h"
#include "character/record_screens.h"
#include "character/save_file.h"
#include "flow/program.h"
#include "host/keys.h"
#include "screen/keyboard.h"
#include "screen/kit.h"
#include "support/record_oracle.h"
#include "support/save_faults.h"
#include "support/save_fixture.h"
#include "support/scripted_run.h"

namespace {

// Member k's Real name field.
constexpr std::size_t name_at(int member) {
    return test::record::at(member, test::record::real_name);
}

namespace fs = std::filesystem;
using host::Key;
using host::key_down;
using host::key_enter;
using host::key_esc;
using host::key_up;
using host::plain_key;

// A backdrop in which every cell differs from its neighbours, so a wrong restore shows.
void fill_backdrop() {
    for (int i = 0; i < host::screen_cells; ++i) {
        host::text_screen.cells[static_cast<std::size_t>(i)] =
            host::Cell{static_cast<std::uint8_t>('A' + i % 26), static_cast<std::uint8_t>(i % 127)};
    }
}

class Roster : public ::testing::Test {
  protected:
    void SetUp() override {
        test::Bytes file = test::patterned_save();
        test::put_field(file, name_at(0), "Aldric", 23);
        test::put_field(file, name_at(1), "Bartholomew of Far Seen", 23);  // all 23 bytes, no NUL
        test::put_field(file, name_at(2), "", 23);
        test::put_field(file, name_at(3), "\x8E\x99ric  ", 23);
        test::write_file(save, file);
        contents = file;
    }
    void TearDown() override { test::lift_seams(); }

    // The roster on `keys` for `path`, over the patterned backdrop.
    test::ScriptedRun run(const std::vector<Key>& keys, const fs::path& path,
                          const std::vector<host::MouseEvent>& mouse_events = {}) {
        return test::run_scripted(
            keys,
            [&] {
                fill_backdrop();
                backdrop = host::text_screen;
                character::save_path = path.string();
                flow::show_roster();
            },
            mouse_events);
    }
    test::ScriptedRun run(const std::vector<Key>& keys) { return run(keys, save); }
    test::ScriptedRun run(const std::vector<Key>& keys,
                          const std::vector<host::MouseEvent>& mouse_events) {
        return run(keys, save, mouse_events);
    }

    test::TempDir dir;
    fs::path save = dir.path / "PARTY.SAV";
    test::Bytes contents;
    host::TextScreen backdrop{};
};

// The row the bar stands on: the one name line whose 25 cells are all yellow on magenta.
int bar_row(const host::TextScreen& screen) {
    int found = -1;
    for (int row = 9; row <= 12; ++row) {
        if (test::row_attribute(screen, row, 6, 25) == 0x5E) found = found < 0 ? row : -2;
    }
    return found;
}

host::MouseEvent click_at(int row, int column) {
    return {host::MouseAction::click, static_cast<std::uint8_t>(row),
            static_cast<std::uint8_t>(column)};
}

// A click on a member's line chooses the member, a click on the chosen one opens the sheet;
// a click on " Esc to Quit " closes the roster as Esc does; elsewhere a click does nothing.
TEST_F(Roster, AClickChoosesAMemberAndOpensTheChosenOne) {
    const auto ran = run({host::key_mouse, host::key_mouse, host::key_mouse, host::key_mouse,
                          host::key_mouse, host::key_esc, host::key_mouse},
                         {click_at(11, 10), click_at(11, 5), click_at(14, 10), click_at(12, 30),
                          click_at(12, 6), click_at(13, 12)});
    ASSERT_FALSE(ran.ran_out_of_keys);
    const auto frames = ran.key_frames();
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_EQ(bar_row(frames[1].screen), 11);
    EXPECT_EQ(bar_row(frames[2].screen), 11);  // beside the line
    EXPECT_EQ(bar_row(frames[3].screen), 11);  // below the window
    EXPECT_EQ(bar_row(frames[4].screen), 12);
    EXPECT_EQ(test::row_text(frames[5].screen, 8, 6, 8), "Nickname");  // the sheet of member 4
    EXPECT_EQ(character::party_slot, 3);
    EXPECT_EQ(host::text_screen.cells, backdrop.cells);  // closed by the legend's click
}

TEST_F(Roster, OpensWithItsWindowNamesAndBar) {
    const auto ran = run({key_esc});
    ASSERT_EQ(ran.key_frames().size(), 1u);
    const auto frames = ran.key_frames();
    const host::TextScreen& shown = frames[0].screen;

    struct Cells {
        int row, first, count;
        const char* text;
        int attribute;
    };
    for (auto [row, first, count, text, attribute] : {
             Cells{8, 4, 29, "┌───────────────────────────┐", 0x71},
             Cells{9, 4, 2, "│ ", 0x71},
             Cells{9, 6, 25, " Aldric                  ", 0x5E},
             Cells{9, 31, 2, " │", 0x71},
             Cells{10, 4, 3, "│  ", 0x71},
             Cells{10, 7, 23, "Bartholomew of Far Seen", 0x70},
             Cells{10, 30, 3, "  │", 0x71},
             Cells{11, 4, 29, "│                           │", 0x71},
             Cells{12, 4, 3, "│  ", 0x71},
             Cells{12, 7, 4, "ÄÖri", 0x70},
             Cells{12, 11, 1, "c", 0x70},
             Cells{12, 12, 2, "  ", 0x70},  // the stored trailing blanks are listed
             Cells{12, 14, 19, "                  │", 0x71},
             Cells{13, 4, 7, "└──────", 0x71},
             Cells{13, 11, 13, " Esc to Quit ", 0x74},
             Cells{13, 24, 9, "────────┘", 0x71},
         }) {
        EXPECT_EQ(test::row_text(shown, row, first, count), text) << row << "," << first;
        EXPECT_EQ(test::row_attribute(shown, row, first, count), attribute) << row << "," << first;
    }
    for (int row = 0; row < host::screen_rows; ++row) {
        for (int column = 0; column < host::screen_columns; ++column) {
            if (row >= 8 && row <= 13 && column >= 4 && column <= 32) continue;
            ASSERT_EQ(shown.at(row, column), backdrop.at(row, column)) << row << "," << column;
        }
    }
}

TEST_F(Roster, TheBarStopsAtBothEndsAndLeavesLinesInBlackOnGrey) {
    const auto ran = run({key_up, key_down, key_down, key_down, key_down, key_up, key_esc});
    const auto frames = ran.key_frames();
    ASSERT_EQ(frames.size(), 7u);
    const int expected[] = {9, 9, 10, 11, 12, 12, 11};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(bar_row(frames[i].screen), expected[i]) << "frame " << i;
    }
    EXPECT_EQ(frames[1].screen, frames[0].screen);  // Up on the first line
    EXPECT_EQ(frames[5].screen, frames[4].screen);  // Down on the last line
    // Lines the bar has left: 0x70 over its 25 cells, characters kept.
    for (int row : {9, 10, 12}) {
        EXPECT_EQ(test::row_attribute(frames[6].screen, row, 6, 25), 0x70) << row;
    }
    EXPECT_EQ(test::row_text(frames[6].screen, 9, 7, 6), "Aldric");
    EXPECT_EQ(test::row_attribute(frames[6].screen, 11, 6, 25), 0x5E);
}

TEST_F(Roster, KeysThatLookLikeItsOwnAreIgnored) {
    for (Key key : {plain_key('H'), plain_key('P'), Key{27, true}, Key{13, true}, plain_key('h'),
                    host::key_f10, host::key_tab, host::key_ctrl_s, host::key_alt_0}) {
        const auto ran = run({key_down, key, key_esc});
        const auto frames = ran.key_frames();
        ASSERT_EQ(frames.size(), 3u) << int{key.code} << " " << key.extended;
        EXPECT_EQ(frames[2].screen, frames[1].screen) << int{key.code} << " " << key.extended;
        EXPECT_EQ(ran.backend.keys_left(), 0u);
        EXPECT_FALSE(ran.ran_out_of_keys);
        EXPECT_EQ(character::real_name[0], '\0') << "taken for Enter: " << int{key.code};
    }
}

TEST_F(Roster, OpensOnTheFirstMemberEveryTime) {
    const auto ran = test::run_scripted({key_down, key_down, key_esc, key_esc}, [&] {
        character::save_path = save.string();
        flow::show_roster();
        EXPECT_EQ(character::party_slot, 2);
        flow::show_roster();
    });
    const auto frames = ran.key_frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(bar_row(frames[2].screen), 11);
    EXPECT_EQ(bar_row(frames[3].screen), 9);
    EXPECT_EQ(character::party_slot, 0);
}

TEST_F(Roster, EscClosesItAndPutsBackTheBackdrop) {
    const auto ran = run({key_down, key_esc});
    EXPECT_FALSE(ran.ran_out_of_keys);
    EXPECT_EQ(host::text_screen.cells, backdrop.cells);
    EXPECT_EQ(screen::open_window_count(), 0);
    EXPECT_EQ(test::read_file(save), contents);
}

// Enter reads the line back from the screen into real_name; Esc in the sheet brings the
// roster back exactly as it was, on the same member, with the file untouched.
TEST_F(Roster, EnterTakesTheNameFromTheLineAndEscLeavesTheFileAlone) {
    struct Case {
        std::string_view field;  // 23 bytes of member 2's Real name field
        std::string_view taken;  // real_name when the sheet is called
    };
    using namespace std::string_view_literals;
    for (auto [field, taken] : {
             Case{"Twenty-three characters"sv, "Twenty-three characters"sv},
             Case{""sv, ""sv},
             Case{"Cedric   "sv, "Cedric"sv},
             Case{"Tam\t\r"sv, "Tam"sv},
             Case{"\x8E\x99ric \xE1\xFF"sv, "\x8E\x99ric \xE1\xFF"sv},
         }) {
        test::put_field(contents, name_at(2), field, 23);
        test::write_file(save, contents);
        const auto ran = run({key_down, key_down, key_enter, key_esc, key_esc});
        const auto frames = ran.key_frames();
        ASSERT_EQ(frames.size(), 5u);
        EXPECT_FALSE(ran.ran_out_of_keys);
        EXPECT_EQ(std::string(character::real_name.data()), taken);
        EXPECT_EQ(test::row_text(frames[3].screen, 9, 23, static_cast<int>(taken.size())),
                  test::row_text(frames[2].screen, 11, 7, static_cast<int>(taken.size())))
            << "the sheet shows the name taken from the line";
        EXPECT_EQ(frames[4].screen, frames[2].screen) << taken;
        EXPECT_EQ(bar_row(frames[4].screen), 11);
        EXPECT_EQ(test::read_file(save), contents);
        EXPECT_EQ(host::text_screen.cells, backdrop.cells);
    }
}

// F10, Ctrl+S and Alt+0 save the member the bar is on, then show the saved name on its line
// at once, in the bar's colours; a shorter name leaves nothing of the old one, and the file
// lists it again.
TEST_F(Roster, EachSaveKeySavesAndTheLineShowsTheSavedName) {
    for (const Key save_key : {host::key_f10, host::key_ctrl_s, host::key_alt_0}) {
        SCOPED_TRACE(testing::Message() << "save key " << int{save_key.code});
        test::write_file(save, contents);
        std::vector<Key> keys = {key_down, key_enter, key_down, key_enter};
        keys.insert(keys.end(), 20, host::key_backspace);  // "Bartholomew of Far Seen" to "Bar"
        keys.insert(keys.end(), {plain_key('d'), key_enter, save_key, key_esc});
        const auto ran = run(keys);
        ASSERT_FALSE(ran.ran_out_of_keys);
        const auto frames = ran.key_frames();
        const auto& after = frames[frames.size() - 1].screen;
        EXPECT_EQ(test::row_text(after, 10, 6, 25), " Bard                    ");
        EXPECT_EQ(test::row_attribute(after, 10, 6, 25), 0x5E);
        EXPECT_EQ(bar_row(after), 10);

        // The notice stood on the sheet's bottom border during the wait.
        bool notice = false;
        for (const auto& frame : ran.backend.frames()) {
            if (!frame.waiting_for_key &&
                test::row_text(frame.screen, 23, 24, 35) == "   Saving stats ... please wait    " &&
                test::row_attribute(frame.screen, 23, 24, 35) == 0x9F) {
                notice = true;
            }
        }
        EXPECT_TRUE(notice);

        // The patterned file holds no NUL, so the nickname goes back as it was; the second
        // attribute block takes the first block's values; nothing else of the file changes.
        test::Bytes expected = contents;
        test::put_field(expected, name_at(1), "Bard", 23);
        std::copy_n(expected.begin() + test::record::at(1, test::record::attributes), 7,
                    expected.begin() + test::record::at(1, test::record::attributes_copy));
        EXPECT_EQ(test::read_file(save), expected);

        character::PartyNames names{};
        ASSERT_TRUE(character::read_party_names(names));
        EXPECT_STREQ(names[1].data(), "Bard");
    }
}

// Several members edited while the roster stays open: each Enter takes the line now under the
// bar, and each F10 writes that member's record.
TEST_F(Roster, EachEditWritesTheMemberUnderTheBar) {
    const auto ran = run({key_enter, plain_key('\t'), host::key_f10, key_down, key_down, key_down,
                          key_enter, host::key_f10, key_esc});
    ASSERT_FALSE(ran.ran_out_of_keys);
    const test::Bytes stored = test::read_file(save);
    EXPECT_EQ(stored[test::record::at(0, test::record::age)], 99) << "member 0's age after Tab";
    EXPECT_EQ(stored[test::record::at(0, test::record::attributes)], 99);
    EXPECT_EQ(stored[test::record::at(0, test::record::attributes_copy)], 99)
        << "the second block follows the first";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stored[name_at(3)]), 5), "\x8E\x99ric");
    EXPECT_EQ(stored[name_at(3) + 5], 0) << "member 3's trailing blanks were cut";
    EXPECT_EQ(stored[test::record::at(3, test::record::age)],
              contents[test::record::at(3, test::record::age)])
        << "member 3 was saved as loaded";
    for (std::size_t i = test::record::record_of(1); i < test::record::record_of(3); ++i)
        ASSERT_EQ(stored[i], contents[i]) << i;
}

// The check comes before the window: the message names the file, a key brings back the
// screen as it was, and the roster never opens.
TEST_F(Roster, AnUnusableFileIsReportedAndTheRosterDoesNotOpen) {
    struct Case {
        test::Unusable kind;
        const char* reason;
    };
    for (auto [kind, reason] : {
             Case{test::Unusable::missing, "The file is no longer there."},
             Case{test::Unusable::directory, "It is not an ordinary file."},
#ifndef _WIN32  // FIFOs and devices as save files are POSIX's
             Case{test::Unusable::fifo, "It is not an ordinary file."},
             Case{test::Unusable::device, "It is not an ordinary file."},
#endif
             Case{test::Unusable::too_short, "Too short to hold a party."},
             Case{test::Unusable::read_only, "The file may not be changed."},
         }) {
        test::TempDir here;
        const fs::path path = test::make_unusable(kind, here);
        const test::PathState before = test::state_of(path);
        const auto ran = run({plain_key('x')}, path);
        test::lift_seams();

        ASSERT_EQ(ran.key_frames().size(), 1u) << path;
        EXPECT_EQ(ran.backend.keys_left(), 0u);
        const auto frames = ran.key_frames();
        const host::TextScreen& shown = frames[0].screen;
        const std::string heading = "Cannot use " + path.filename().string();
        EXPECT_EQ(test::row_text(shown, 9, 5, static_cast<int>(heading.size())), heading);
        EXPECT_EQ(test::row_text(shown, 10, 5, static_cast<int>(std::strlen(reason))), reason);
        EXPECT_EQ(test::row_attribute(shown, 9, 5, static_cast<int>(heading.size())), 0x7F);
        EXPECT_EQ(test::row_text(shown, 8, 3, 1), "┌");
        EXPECT_EQ(shown.at(13, 11), backdrop.at(13, 11)) << "no roster window under it";

        EXPECT_EQ(host::text_screen.cells, backdrop.cells) << path;
        EXPECT_EQ(screen::open_window_count(), 0);
        EXPECT_EQ(test::state_of(path), before) << path;
    }
}

// A path past the system's limit is named as such, not as a file that cannot be read.
TEST_F(Roster, APathTooLongIsSaidToBe) {
    test::limit_save_file_opens(0, ENAMETOOLONG);
    const auto ran = run({plain_key('x')});
    ASSERT_EQ(ran.key_frames().size(), 1u);
    const host::TextScreen shown = ran.key_frames()[0].screen;
    EXPECT_EQ(test::row_text(shown, 9, 5, 20), "Cannot use PARTY.SAV");
    EXPECT_EQ(test::row_text(shown, 10, 5, 21), "Its path is too long.");
    EXPECT_EQ(host::text_screen.cells, backdrop.cells);
    EXPECT_EQ(test::read_file(save), contents);
}

// A file another program holds (the game, an indexer) is said to be in use, not refused.
TEST_F(Roster, AFileHeldByAnotherProgramIsSaidToBeInUse) {
    test::limit_save_file_opens(0, EBUSY);
    const auto ran = run({plain_key('x')});
    ASSERT_EQ(ran.key_frames().size(), 1u);
    const host::TextScreen shown = ran.key_frames()[0].screen;
    EXPECT_EQ(test::row_text(shown, 9, 5, 20), "Cannot use PARTY.SAV");
    EXPECT_EQ(test::row_text(shown, 10, 5, 28), "It is in use by another" + std::string(5, ' '));
    EXPECT_EQ(test::row_text(shown, 11, 5, 28), "program." + std::string(20, ' '));
    EXPECT_EQ(host::text_screen.cells, backdrop.cells);
    EXPECT_EQ(test::read_file(save), contents);
}

// The check passes and the name pass then fails: no name is shown, and after the message the
// roster closes.
TEST_F(Roster, ANamePassThatFailsClosesTheRoster) {
    test::limit_save_file_opens(1, EACCES);
    const auto ran = run({plain_key('x')});
    ASSERT_EQ(ran.key_frames().size(), 1u);
    const auto frames = ran.key_frames();
    const host::TextScreen& shown = frames[0].screen;
    EXPECT_EQ(test::row_text(shown, 9, 5, 20), "Cannot use PARTY.SAV");
    EXPECT_EQ(test::row_text(shown, 10, 5, 28), "The file may not be changed.");
    EXPECT_EQ(test::row_text(shown, 12, 5, 27), std::string(27, ' ')) << "no name listed";
    EXPECT_EQ(test::row_text(shown, 13, 11, 13), " Esc to Quit ");
    EXPECT_EQ(ran.backend.keys_left(), 0u);
    EXPECT_FALSE(ran.ran_out_of_keys);
    EXPECT_EQ(host::text_screen.cells, backdrop.cells);
    EXPECT_EQ(screen::open_window_count(), 0);
    EXPECT_EQ(test::read_file(save), contents);
}

TEST_F(Roster, ALongFileNameGetsLinesOfItsOwn) {
    const fs::path path = dir.path / "the party before the long winter.sav";
    const auto ran = run({plain_key('x')}, path);
    ASSERT_EQ(ran.key_frames().size(), 1u);
    const auto frames = ran.key_frames();
    const host::TextScreen& shown = frames[0].screen;
    EXPECT_EQ(test::row_text(shown, 9, 5, 11), "Cannot use ");
    // Broken at the interior, a blank before the border at column 34.
    EXPECT_EQ(test::row_text(shown, 10, 5, 30), "the party before the long wi │");
    EXPECT_EQ(test::row_text(shown, 11, 5, 30), "nter.sav                     │");
    EXPECT_EQ(test::row_text(shown, 12, 5, 28), "The file is no longer there.");
}

}  // namespace
