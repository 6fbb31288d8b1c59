// The character sheet in the real terminal: editing keys, the two names, the saving notice, and
// the save file's bytes afterwards; Esc writes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "e2e/fenedit_e2e.h"
#include "support/record_oracle.h"

namespace e2e {
namespace {

// Edits members through the real keys and compares both the screen and the save file with what the
// edits should give. Each test makes its own sample files, opens the roster of one of them, enters
// the sheet and waits for the expected cells after each group of keys. The saving tests work out
// the new values from the file's own bytes, so they do not depend on particular sample numbers.
// File contents are read back only after the run has been ended from the picker.
class Sheet : public InTmux {};

namespace layout = test::record;
// Offsets within one member's record. A position in the file is record_of(slot) plus one of these.
constexpr std::size_t age = layout::age.offset, sex = layout::sex.offset,
                      real_name = layout::real_name.offset,
                      real_name_width = layout::real_name.width, nickname = layout::nickname.offset,
                      nickname_width = layout::nickname.width,
                      attributes = layout::attributes.offset,
                      attributes_copy = layout::attributes_copy.offset,
                      skills = layout::skills.offset;

std::size_t record_of(int slot) {
    return layout::record_of(slot);
}

// Fills the whole width, with NULs behind the text, so nothing of an older and longer name
// survives. Text longer than the field is cut and then has no NUL after it.
void put_field(std::string& bytes, std::size_t at, std::size_t width, std::string_view text) {
    for (std::size_t i = 0; i < width; ++i) bytes[at + i] = i < text.size() ? text[i] : '\0';
}

// A value as the sheet shows it under the bar: three cells right-justified and the bar's blank.
std::string shown_value(unsigned value) {
    // A value of 5 becomes two blanks, the digit and a blank. Where the bar is elsewhere the tests
    // take substr(0, 3), because the fourth cell belongs to the bar.
    char text[8];
    std::snprintf(text, sizeof text, "%3u ", value);
    return text;
}

// Also cuts text that is longer than the width.
std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// Asks tmux for the pane's modes every 20 ms for up to five seconds, because the cursor is not
// part of the cells the other waits compare. The position counts only when the cursor should be
// visible; for a hidden one, row and column are ignored. A failure reports the last state seen.
testing::AssertionResult wait_for_cursor(TmuxSession& session, bool visible, int row = 0,
                                         int column = 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    PaneModes modes{};
    for (;;) {
        modes = pane_modes(session);
        if (modes.cursor_visible == visible &&
            (!visible || (modes.cursor_row == row && modes.cursor_column == column))) {
            return testing::AssertionSuccess();
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return testing::AssertionFailure() << "cursor " << (modes.cursor_visible ? "shown" : "hidden")
                                       << " at " << modes.cursor_row << "," << modes.cursor_column;
}

// The pieces join without a gap from column 23 to 58: the last one starts at 42 and is 17 cells
// long. The saving notice starts at 24 with 35 cells and so ends on the same column.
const std::vector<Span> legend = {
    {23, 23, " ", 0x11},  {23, 24, "Esc ", 0x1F}, {23, 28, "to quit ", 0x1E},
    {23, 36, "─ ", 0x1B}, {23, 38, "F10 ", 0x1F}, {23, 42, "to save and quit ", 0x1E},
};

// Has to be called with the roster showing: the first Escape goes back to the picker, and the bar
// on ../ shows that it is ready for the keys that end the run. A failed ASSERT in here leaves only
// this function, not the test that called it.
void end_run(TmuxSession& session) {
    session.send_keys({"Escape"});
    ASSERT_TRUE(wait_for_cells(session, {{9, 8, "../       ", 0x5E}}));
    ASSERT_TRUE(end_run_from_picker(session));
}

// The expected file is built in full before the program starts, as a copy of the prepared bytes
// with only the intended changes. Comparing whole files afterwards also catches a write that
// strays outside the member's record.
TEST_F(Sheet, F10WritesExactlyTheEditedMemberBytes) {
    SampleSaves saves;
    // Member 1 of PARTY1.SAV, with a second attribute block that differs from the first and
    // bytes behind the NUL of both names, so that the save has something to set right.
    const std::size_t record = record_of(1);
    std::string bytes = saves.bytes("PARTY1.SAV");
    for (std::size_t i = 0; i < 7; ++i) bytes[record + attributes_copy + i] = '\xEE';
    // The length is passed along because a string made from the literal alone would stop at the
    // NUL and lose the junk behind it.
    bytes.replace(record + real_name, real_name_width,
                  std::string("Maren Tallowby\0junkjunk", real_name_width));
    bytes.replace(record + nickname, nickname_width, std::string("Mare\0JNK!", nickname_width));
    saves.write("PARTY1.SAV", bytes);
    // Taken after the prepared file is written, so that file is part of the starting state.
    const auto files_before = saves.snapshot();

    const auto old_age = static_cast<unsigned char>(bytes[record + age]);
    const auto old_skill = static_cast<unsigned char>(bytes[record + skills]);
    // PageUp adds ten but stops at 99: 40 becomes 50, while 95 becomes 99.
    const unsigned new_skill = old_skill + 10u < 99u ? old_skill + 10u : 99u;
    ASSERT_EQ(bytes[record + sex], 1);  // female, so Left makes him male
    std::string expected = bytes;
    // One for each of the three presses of Right further down.
    expected[record + age] = static_cast<char>(old_age + 3);
    expected[record + sex] = 0;
    put_field(expected, record + real_name, real_name_width, "Maren T");
    put_field(expected, record + nickname, nickname_width, "Marina");
    // No attribute is edited in this test, so the first block stays as it is and the save has to
    // copy its seven bytes over the 0xEE ones.
    for (std::size_t i = 0; i < 7; ++i) {
        expected[record + attributes_copy + i] = expected[record + attributes + i];
    }
    expected[record + skills] = static_cast<char>(new_skill);

    TmuxSession session(fenedit_in(saves.path()));
    ASSERT_TRUE(open_roster_on(session, saves.path(), "Down"));
    // The roster opens with its bar on member 0; one step down reaches member 1, whose record was
    // prepared above.
    session.send_keys({"Down"});
    ASSERT_TRUE(wait_for_cells(session, {{10, 6, " Maren Tallowby          ", 0x5E}}));
    session.send_keys({"Enter"});
    std::vector<Span> opened = {
        {7, 4, "┌", 0x71},
        {8, 4, "│ ", 0x71},
        {8, 6, "Nickname       :", 0x70},
        {8, 23, "Mare     ", 0x5E},
        {8, 50, "Thrown Weapons    :", 0x70},
        {9, 23, "Maren Tallowby", 0x74},
        {10, 23, shown_value(old_age).substr(0, 3), 0x74},
        {11, 23, " Female", 0x74},
        {19, 6, "Edged Weapons  :", 0x70},
        {19, 23, shown_value(old_skill).substr(0, 3), 0x74},
        {22, 6, "Polearm Weapons:", 0x70},
        {23, 4, "└", 0x71},
        {23, 75, "┘", 0x71},
    };
    opened.insert(opened.end(), legend.begin(), legend.end());
    ASSERT_TRUE(wait_for_cells(session, opened));

    // Two steps down lead from the nickname in row 8 past the real name to the age in row 10.
    session.send_keys({"Down", "Down", "Right", "Right", "Right"});
    ASSERT_TRUE(wait_for_cells(
        session, {{8, 23, "Mare     ", 0x74}, {10, 23, shown_value(old_age + 3u), 0x5E}}));
    // The row just left loses the bar's colour but keeps its new number, which shows that an edit
    // stays when the bar moves on.
    session.send_keys({"Down", "Left"});
    ASSERT_TRUE(wait_for_cells(
        session, {{10, 23, shown_value(old_age + 3u), 0x74}, {11, 23, " Male   ", 0x5E}}));
    // Eight steps from the sex in row 11 reach the first skill in row 19.
    session.send_keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "PageUp"});
    ASSERT_TRUE(wait_for_cells(
        session, {{11, 23, " Male   ", 0x74}, {19, 23, shown_value(new_skill), 0x5E}}));

    // Up to the real name: Backspace seven times leaves "Maren T".
    session.send_keys({"Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "Enter"});
    // The editor opens with the cursor behind the last letter: the name starts at column 23 and
    // has 14 letters, giving column 37.
    ASSERT_TRUE(wait_for_cursor(session, true, 9, 23 + 14));
    session.send_keys({"BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
    // Padded to the field's 23 cells so that the erased letters are checked as well; the bare text
    // would cover only the first seven cells.
    ASSERT_TRUE(wait_for_cells(session, {{9, 23, padded("Maren T", 23), 0x5E}}));
    ASSERT_TRUE(wait_for_cursor(session, true, 9, 30));
    session.send_keys({"Enter"});
    ASSERT_TRUE(wait_for_cursor(session, false));

    // Backspace turns "Mare" into "Mar" and the typed letters make it "Marina". Six letters from
    // column 23 put the cursor at 29.
    session.send_keys({"Up", "Enter", "BSpace"});
    session.send_text("ina");
    ASSERT_TRUE(wait_for_cells(session, {{8, 23, "Marina   ", 0x5E}, {9, 23, "Maren T", 0x74}}));
    ASSERT_TRUE(wait_for_cursor(session, true, 8, 29));
    session.send_keys({"Enter"});
    ASSERT_TRUE(wait_for_cursor(session, false));

    // Blinking bright white on blue over the legend, while the record is written.
    session.send_keys({"F10"});
    // The notice shows only for a while, so this wait has to come straight after the key and
    // before the one for the roster.
    ASSERT_TRUE(wait_for_cells(session, {{23, 24, "   Saving stats ... please wait    ", 0x9F}}));
    // The roster shows the new real name at once, while its neighbours keep theirs.
    std::vector<Span> saved = {
        {9, 7, "Aldric Fenwood", 0x70},
        {10, 6, " Maren T                 ", 0x5E},
        {11, 7, "Osric Blackthorn", 0x70},
    };
    const std::vector<Span> box = key_help_box();
    saved.insert(saved.end(), box.begin(), box.end());
    ASSERT_TRUE(wait_for_cells(session, saved));
    EXPECT_FALSE(session.capture().contains("Saving stats"));

    end_run(session);
    const std::string after = saves.bytes("PARTY1.SAV");
    // The loop below indexes both strings by the same position, so a file of another length has to
    // end the test here.
    ASSERT_EQ(after.size(), expected.size());
    std::string differences;
    // Collects every differing byte in one message instead of stopping at the first. The offset is
    // counted from the start of the edited record, so a negative one points to a byte before it.
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] == expected[i]) continue;
        char line[128];
        std::snprintf(line, sizeof line, "byte %zu (record offset %ld): %02X, expected %02X\n", i,
                      static_cast<long>(i) - static_cast<long>(record),
                      static_cast<unsigned char>(after[i]),
                      static_cast<unsigned char>(expected[i]));
        differences += line;
    }
    EXPECT_EQ(differences, "");
    // Only the edited file's entry is replaced; the others must still hold the bytes they had
    // before the run.
    auto files_expected = files_before;
    for (auto& [name, file] : files_expected) {
        if (name == "PARTY1.SAV") file = expected;
    }
    EXPECT_TRUE(same_files(saves.snapshot(), files_expected));
}

// Ctrl+S and Alt+0 (ESC 0) save as F10 does, for terminals that keep F10 for their menu:
// the same edit leaves the same bytes whichever of them ends the sheet.
TEST_F(Sheet, CtrlSAndAltZeroSaveAsF10Does) {
    std::map<std::string, std::string> saved_by;
    std::string before;
    for (const char* save_key : {"F10", "C-s", "M-0"}) {
        SCOPED_TRACE(save_key);
        // Each key gets its own sample files. With one shared set the edits would add up, and the
        // age would be one, two and then three higher.
        SampleSaves saves;
        before = saves.bytes("PARTY1.SAV");
        TmuxSession session(fenedit_in(saves.path()));
        ASSERT_TRUE(open_roster_on(session, saves.path(), "Down"));
        // Enter without moving the bar opens member 0, which is why the age is looked up in
        // record_of(0).
        session.send_keys({"Enter"});
        ASSERT_TRUE(wait_for_cells(session, {{23, 4, "└", 0x71}}));
        session.send_keys({"Down", "Down", "Right"});
        const auto old_age = static_cast<unsigned char>(before[record_of(0) + age]);
        ASSERT_TRUE(wait_for_cells(session, {{10, 23, shown_value(old_age + 1u), 0x5E}}));
        session.send_keys({save_key});
        ASSERT_TRUE(wait_for_cells(session, key_help_box()));  // the sheet has closed
        end_run(session);
        saved_by[save_key] = saves.bytes("PARTY1.SAV");
        EXPECT_EQ(static_cast<unsigned char>(saved_by[save_key][record_of(0) + age]), old_age + 1u);
    }
    // The two equalities below would also hold if none of the keys had written anything, so F10's
    // result must first differ from the untouched bytes.
    EXPECT_NE(saved_by["F10"], before);
    EXPECT_EQ(saved_by["C-s"], saved_by["F10"]);
    EXPECT_EQ(saved_by["M-0"], saved_by["F10"]);
}

// Changes numbers, nickname and sex so that there is plenty to lose, then checks twice that Escape
// drops it: on the sheet opened again in the same run, and in the files after the end.
TEST_F(Sheet, EscAfterEditingLeavesTheFileAsItWas) {
    SampleSaves saves;
    const auto files_before = saves.snapshot();
    TmuxSession session(fenedit_in(saves.path()));
    ASSERT_TRUE(open_roster_on(session, saves.path(), "End"));    // PARTY2.SAV, the last entry
    const Span rene = {9, 6, " Renée Marlowe           ", 0x5E};  // é is CP437 0x82 in the file
    ASSERT_TRUE(wait_for_cells(session, {rene}));

    session.send_keys({"Enter"});
    ASSERT_TRUE(wait_for_cells(session, {{8, 23, "Renny    ", 0x5E},
                                         {9, 23, "Renée Marlowe", 0x74},
                                         {10, 23, " 19", 0x74},
                                         {11, 23, " Female", 0x74}}));
    // Tab: every number at 99, the bar still on the nickname, the names and the sex as they were.
    session.send_keys({"Tab"});
    ASSERT_TRUE(wait_for_cells(session, {{10, 23, " 99", 0x74},
                                         {12, 23, " 99", 0x74},
                                         {22, 23, " 99", 0x74},
                                         {8, 70, " 99", 0x74},
                                         {22, 70, " 99", 0x74},
                                         {8, 23, "Renny    ", 0x5E},
                                         {11, 23, " Female", 0x74}}));
    // In the name editor Backspace takes the y off "Renny" and X takes its place.
    session.send_keys({"Enter", "BSpace"});
    session.send_text("X");
    // Enter closes the editor with the bar still on row 8, so three steps down reach the sex in
    // row 11.
    session.send_keys({"Enter", "Down", "Down", "Down", "Left"});
    ASSERT_TRUE(wait_for_cells(session, {{8, 23, "RennX    ", 0x74}, {11, 23, " Male   ", 0x5E}}));

    session.send_keys({"Escape"});
    ASSERT_TRUE(wait_for_cells(session, {rene, {13, 11, " Esc to Quit ", 0x74}}));
    // Opened again, the member is as the file holds it.
    session.send_keys({"Enter"});
    // The same session shows the old values again, so the edits are gone from the running program
    // too, which the comparison of files at the end could not tell.
    ASSERT_TRUE(wait_for_cells(
        session, {{8, 23, "Renny    ", 0x5E}, {10, 23, " 19", 0x74}, {11, 23, " Female", 0x74}}));
    session.send_keys({"Escape"});
    // end_run sends its own Escape and counts on the roster, so the sheet has to be closed first.
    ASSERT_TRUE(wait_for_cells(session, {rene}));
    end_run(session);
    EXPECT_TRUE(same_files(saves.snapshot(), files_before));
}

}  // namespace
}  // namespace e2e
