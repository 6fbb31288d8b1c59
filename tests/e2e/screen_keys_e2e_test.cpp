// Keys every screen has beside its own, in the real terminal: Ctrl+L draws the whole screen
// again over what another program wrote on the terminal.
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

}  // namespace
}  // namespace e2e
