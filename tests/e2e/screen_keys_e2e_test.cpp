// Keys every screen has beside its own, in the real terminal: Ctrl+L draws the whole screen
// again over what another program wrote on the terminal; F1 (and ? on the roster and the
// sheet) opens the screen's help window, which fits a terminal of 24 rows.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e/fenedit_e2e.h"

namespace e2e {
namespace {

class ScreenKeys : public InTmux {};

// Writes to the pane's terminal as another program would, behind fenedit's back.
void write_over(TmuxSession& session, const std::string& bytes) {
    std::string tty = session.tmux({"display-message", "-p", "#{pane_tty}"});
    while (!tty.empty() && tty.back() == '\n') tty.pop_back();
    std::ofstream(tty, std::ios::binary) << bytes << std::flush;
}

TEST_F(ScreenKeys, CtrlLDrawsTheScreenAgainOnThePickerTheRosterAndTheSheet) {
    SampleSaves saves;
    TmuxSession session(fenedit_in(saves.path()));
    const std::vector<Span> picker = starting_listing(saves.path());
    ASSERT_TRUE(wait_for_cells(session, picker));
    const auto stray_then_repaint = [&](const std::vector<Span>& screen) {
        write_over(session, "\x1b[10;10H\x1b[0mSTRAY TEXT HERE");
        ASSERT_TRUE(session.wait_for_text("STRAY TEXT HERE"));
        session.send_keys({"C-l"});
        ASSERT_TRUE(wait_for_cells(session, screen));
        EXPECT_FALSE(session.capture().contains("STRAY TEXT"));
    };
    stray_then_repaint(picker);

    session.send_keys({"Right", "Right", "Enter"});  // PARTY1.SAV
    const std::vector<Span> roster = {{9, 6, " Aldric Fenwood          ", 0x5E},
                                      {13, 11, " Esc to Quit ", 0x74}};
    ASSERT_TRUE(wait_for_cells(session, roster));
    stray_then_repaint(roster);

    session.send_keys({"Enter"});
    const std::vector<Span> sheet = {{8, 6, "Nickname       :", 0x70},
                                     {8, 23, "Aldo     ", 0x5E},
                                     {9, 23, "Aldric Fenwood", 0x74}};
    ASSERT_TRUE(wait_for_cells(session, sheet));
    stray_then_repaint(sheet);
    session.send_keys({"Down", "Down", "Right"});  // Ctrl+L was no key: the sheet goes on
    ASSERT_TRUE(wait_for_cells(session, {{8, 23, "Aldo     ", 0x74}, {10, 23, " 28", 0x5E}}));

    session.send_keys({"Escape", "Escape"});
    ASSERT_TRUE(wait_for_cells(session, picker));
    ASSERT_TRUE(end_run_from_picker(session));
}

// In a pane of 80 x 24, where the top row is left out: each screen's help window whole, any
// key closing it and nothing more, the sheet's listing the changed values.
TEST_F(ScreenKeys, TheHelpWindowsInTwentyFourRows) {
    SampleSaves saves;
    SessionOptions options = fenedit_in(saves.path());
    options.rows = 24;
    TmuxSession session(options);
    // One row up: the terminal's row 0 is the screen's row 1.
    const auto up_one = [](std::vector<Span> spans) {
        for (Span& span : spans) --span.row;
        return spans;
    };
    const std::vector<Span> picker = up_one(starting_listing(saves.path()));
    ASSERT_TRUE(wait_for_cells(session, picker));
    session.send_keys({"F1"});
    ASSERT_TRUE(wait_for_cells(session, {{0, 2, "┌────────────────────────", 0x71},
                                         {0, 27, " Keys of the file picker ", 0x74},
                                         {2, 4, "arrows", 0x74},
                                         {2, 16, "choose an entry", 0x70},
                                         {9, 2, "└", 0x71},
                                         {9, 77, "┘", 0x71}}));
    session.send_keys({"Enter"});  // closes the window, opens nothing
    ASSERT_TRUE(wait_for_cells(session, picker));

    session.send_keys({"Right", "Right", "Enter"});
    const std::vector<Span> roster = {{8, 6, " Aldric Fenwood          ", 0x5E}};
    ASSERT_TRUE(wait_for_cells(session, roster));
    session.send_text("?");
    ASSERT_TRUE(wait_for_cells(session, {{0, 27, " Keys of the party roster ", 0x74},
                                         {2, 4, "Up, Down", 0x74},
                                         {4, 4, "c", 0x74},
                                         {4, 14, "copy the member", 0x70},
                                         {7, 2, "└", 0x71}}));
    session.send_keys({"Down"});
    ASSERT_TRUE(wait_for_cells(session, roster));

    session.send_keys({"Enter", "Down", "Down", "Right", "F1"});
    ASSERT_TRUE(
        wait_for_cells(session, {{0, 25, " Keys of the character sheet ", 0x74},
                                 {9, 4, "Changed since the sheet opened (old -> new):", 0x70},
                                 {10, 4, "Age                 27 ->  28", 0x70},
                                 {12, 2, "└", 0x71}}));
    session.send_keys({"Escape"});  // closes the window; the sheet stays
    ASSERT_TRUE(wait_for_cells(session, {{7, 6, "Nickname       :", 0x70}, {9, 23, " 28", 0x5E}}));
    session.send_keys({"Escape", "Escape"});
    ASSERT_TRUE(wait_for_cells(session, picker));
    session.send_keys({"Escape"});
    ASSERT_TRUE(session.wait_for_text("Hit a key to continue"));
    session.send_keys({"x"});
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_status(), 0);
    EXPECT_EQ(saves.bytes("PARTY1.SAV"), SampleSaves().bytes("PARTY1.SAV"));
}

}  // namespace
}  // namespace e2e
