// Undo and redo on the sheet in the real terminal: u and Alt+Backspace take changes back,
// Ctrl+R and Ctrl+Y put them back, and F10 then saves what the sheet shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e/fenedit_e2e.h"
#include "support/record_oracle.h"

namespace e2e {
namespace {

class SheetUndo : public InTmux {};

namespace layout = test::record;

std::string shown_value(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%3u", value);
    return text;
}

TEST_F(SheetUndo, UndoAndRedoThenF10SavesWhatTheSheetShows) {
    SampleSaves saves;
    const std::string before = saves.bytes("PARTY1.SAV");
    const std::size_t record = layout::record_of(0);
    const auto age = static_cast<unsigned char>(before[record + layout::age.offset]);
    const auto endurance = static_cast<unsigned char>(before[record + layout::attributes.offset]);
    ASSERT_LT(age, 98);
    ASSERT_LT(endurance, 99);

    TmuxSession session(fenedit_in(saves.path()));
    ASSERT_TRUE(open_roster_on(session, saves.path(), "Down"));
    session.send_keys({"Enter"});
    ASSERT_TRUE(wait_for_cells(session, {{23, 4, "└", 0x71}}));
    session.send_keys({"Down", "Down", "Right"});
    ASSERT_TRUE(wait_for_cells(session, {{10, 23, shown_value(age + 1u), 0x5E}}));
    session.send_keys({"Tab"});
    ASSERT_TRUE(wait_for_cells(session, {{10, 23, " 99", 0x5E}, {12, 23, " 99", 0x74}}));
    session.send_keys({"u"});  // Tab taken back whole
    ASSERT_TRUE(wait_for_cells(
        session, {{10, 23, shown_value(age + 1u), 0x5E}, {12, 23, shown_value(endurance), 0x74}}));
    session.send_keys({"M-BSpace"});  // the step taken back: the sheet as loaded
    ASSERT_TRUE(wait_for_cells(session, {{10, 23, shown_value(age), 0x5E}}));
    session.send_keys({"C-r"});
    ASSERT_TRUE(wait_for_cells(session, {{10, 23, shown_value(age + 1u), 0x5E}}));
    session.send_keys({"C-y"});
    ASSERT_TRUE(wait_for_cells(session, {{10, 23, " 99", 0x5E}, {12, 23, " 99", 0x74}}));
    session.send_keys({"u"});
    ASSERT_TRUE(wait_for_cells(
        session, {{10, 23, shown_value(age + 1u), 0x5E}, {12, 23, shown_value(endurance), 0x74}}));
    EXPECT_EQ(saves.bytes("PARTY1.SAV"), before);  // undo and redo write nothing

    session.send_keys({"F10"});
    ASSERT_TRUE(wait_for_cells(session, key_help_box()));  // the sheet has closed
    session.send_keys({"Escape"});
    ASSERT_TRUE(wait_for_cells(session, {{9, 8, "../       ", 0x5E}}));
    ASSERT_TRUE(end_run_from_picker(session));
    std::string expected = before;
    expected[record + layout::age.offset] = static_cast<char>(age + 1);
    const std::string after = saves.bytes("PARTY1.SAV");
    ASSERT_EQ(after.size(), expected.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        // A save writes the second attribute block from the first; elsewhere only the age.
        if (i >= record + layout::attributes_copy.offset &&
            i < record + layout::attributes_copy.offset + layout::attributes_copy.width) {
            continue;
        }
        EXPECT_EQ(after[i], expected[i]) << "byte " << i;
    }
}

// Digits typed on a number row: 7 then 5 is 75, and u takes it back in one step.
TEST_F(SheetUndo, TypedNumbersAndTheirUndo) {
    SampleSaves saves;
    const std::string before = saves.bytes("PARTY1.SAV");
    const auto age = static_cast<unsigned char>(before[layout::record_of(0) + layout::age.offset]);
    ASSERT_NE(age, 75);
    TmuxSession session(fenedit_in(saves.path()));
    ASSERT_TRUE(open_roster_on(session, saves.path(), "Down"));
    session.send_keys({"Enter"});
    ASSERT_TRUE(wait_for_cells(session, {{23, 4, "└", 0x71}}));
    session.send_keys({"Down", "Down", "7", "5"});
    ASSERT_TRUE(wait_for_cells(session, {{10, 23, " 75", 0x5E}}));
    session.send_keys({"u"});
    ASSERT_TRUE(wait_for_cells(session, {{10, 23, shown_value(age), 0x5E}}));
    session.send_keys({"Up", "Up", "4"});              // on the nickname a digit does nothing
    session.send_keys({"Down", "Down", "Down", "1"});  // nor on the sex
    ASSERT_TRUE(wait_for_cells(session, {{8, 23, "Aldo     ", 0x74}, {11, 23, " Male", 0x5E}}));
    session.send_keys({"Escape"});
    ASSERT_TRUE(wait_for_cells(session, {{13, 11, " Esc to Quit ", 0x74}}));
    session.send_keys({"Escape"});
    ASSERT_TRUE(wait_for_cells(session, {{9, 8, "../       ", 0x5E}}));
    ASSERT_TRUE(end_run_from_picker(session));
    EXPECT_EQ(saves.bytes("PARTY1.SAV"), before);
}

}  // namespace
}  // namespace e2e
