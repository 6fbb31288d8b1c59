// The mouse in tmux: its reports on while fenedit runs (SGR presses and the wheel, never
// motion), off with --no-mouse or FENEDIT_MOUSE=0, and off again once the run is over.
#include <gtest/gtest.h>

#include <string>

#include "e2e/fenedit_e2e.h"
#include "support/record_oracle.h"

namespace e2e {
namespace {

class Mouse : public InTmux {};

// tmux's flags for the pane: presses (1000), SGR reports (1006), motion with a button
// held (1002) and any motion (1003).
std::string mouse_modes(TmuxSession& session) {
    return session.tmux(
        {"display-message", "-p",
         "#{mouse_standard_flag}#{mouse_sgr_flag}#{mouse_button_flag}#{mouse_all_flag}"});
}

TEST_F(Mouse, ReportsOnWhileRunningUnlessLeftToTheTerminal) {
    struct Case {
        std::vector<std::string> arguments;
        std::string environment;
        std::string modes;
    };
    for (const auto& [arguments, environment, modes] : {
             Case{{}, "", "1100\n"},
             Case{{"--no-mouse"}, "", "0000\n"},
             Case{{}, "FENEDIT_MOUSE=0", "0000\n"},
             Case{{}, "FENEDIT_MOUSE=1", "1100\n"},
         }) {
        SCOPED_TRACE(environment + (arguments.empty() ? "" : arguments[0]));
        SampleSaves saves;
        SessionOptions options = fenedit_from_shell(saves.path());
        // the shell's "$1" is fenedit: its arguments go after it
        options.command.insert(options.command.end(), arguments.begin(), arguments.end());
        const std::string script = options.command[2];
        options.command[2] = std::string(script).replace(script.find("\"$1\""), 4, "\"$@\"");
        if (!environment.empty()) options.environment.push_back(environment);
        TmuxSession session(options);
        ASSERT_TRUE(wait_for_cells(session, starting_listing(saves.path())));
        EXPECT_EQ(mouse_modes(session), modes);
        session.send_keys({"Escape"});
        ASSERT_TRUE(session.wait_for_text("Hit a key to continue"));
        session.send_keys({"x"});
        ASSERT_TRUE(session.wait_for_text("exit 0")) << session.last_screen().text();
        EXPECT_EQ(mouse_modes(session), "0000\n");
    }
}

// A press of the left button on a cell of the terminal (from 0), as the SGR report has it.
std::string click(int row, int column) {
    return "\x1b[<0;" + std::to_string(column + 1) + ";" + std::to_string(row + 1) + "M";
}

std::string wheel_down(int row, int column) {
    return "\x1b[<65;" + std::to_string(column + 1) + ";" + std::to_string(row + 1) + "M";
}

std::string wheel_up(int row, int column) {
    return "\x1b[<64;" + std::to_string(column + 1) + ";" + std::to_string(row + 1) + "M";
}

// A value as the sheet shows it under the bar: three cells right-justified and a blank.
std::string shown_value(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%3u ", value);
    return text;
}

// One walk through every screen with the mouse alone, as a user who never touches the keys.
TEST_F(Mouse, ClicksAndTheWheelOnEveryScreen) {
    SampleSaves saves;
    const auto files_before = saves.snapshot();
    const std::string party = saves.bytes("PARTY1.SAV");
    const auto age = static_cast<unsigned char>(party[test::record::at(1, test::record::age)]);
    // Religious Training: the ninth skill
    const auto religion =
        static_cast<unsigned char>(party[test::record::at(1, test::record::skills) + 8]);
    TmuxSession session(fenedit_from_shell(saves.path()));
    ASSERT_TRUE(wait_for_cells(session, starting_listing(saves.path())));

    // The picker: a click moves the bar, a click under the bar is Enter; beside the entries
    // a click does nothing.
    session.send_bytes(click(9, 23) + click(9, 2) + click(20, 40));
    ASSERT_TRUE(wait_for_cells(session, {{9, 8, "../       ", 0x70}, {9, 21, "OLD/      ", 0x5E}}));
    session.send_bytes(click(10, 9));
    ASSERT_TRUE(wait_for_cells(session, {{10, 8, "PARTY1.SAV", 0x5E}}));
    session.send_bytes(click(10, 12));
    ASSERT_TRUE(wait_for_cells(
        session, {{9, 6, " Aldric Fenwood          ", 0x5E}, {13, 11, " Esc to Quit ", 0x74}}));

    // The roster: a click chooses a member, a click on the chosen one opens the sheet.
    session.send_bytes(click(10, 12));
    ASSERT_TRUE(wait_for_cells(session, {{10, 6, " Maren Tallowby          ", 0x5E}}));
    session.send_bytes(click(10, 20));
    ASSERT_TRUE(wait_for_cells(session, {{8, 23, "Mare     ", 0x5E}}));

    // The sheet: the wheel moves the bar, a click on a row puts it there, a click on the
    // highlighted name starts the name editor.
    session.send_bytes(wheel_down(15, 40) + wheel_down(15, 40));
    ASSERT_TRUE(
        wait_for_cells(session, {{8, 23, "Mare     ", 0x74}, {10, 23, shown_value(age), 0x5E}}));
    session.send_bytes(wheel_up(3, 3));
    ASSERT_TRUE(wait_for_cells(session, {{10, 23, shown_value(age).substr(0, 3), 0x74}}));
    session.send_bytes(click(12, 55));  // Religious Training, in the right-hand column
    ASSERT_TRUE(wait_for_cells(session, {{12, 70, shown_value(religion), 0x5E}}));
    session.send_bytes(click(8, 8) + click(8, 8));
    session.send_text("x");
    session.send_keys({"Enter"});
    ASSERT_TRUE(wait_for_cells(session, {{8, 23, "Marex    ", 0x5E}}));

    // The legend's Esc leaves the sheet, the roster's leaves the roster.
    session.send_bytes(click(23, 25));
    ASSERT_TRUE(wait_for_cells(session, {{10, 6, " Maren Tallowby          ", 0x5E}}));
    session.send_bytes(click(13, 14));
    ASSERT_TRUE(wait_for_cells(session, starting_listing(saves.path())));  // the picker afresh

    // The closing prompt takes a click as its key.
    session.send_keys({"Escape"});
    ASSERT_TRUE(session.wait_for_text("Hit a key to continue"));
    session.send_bytes(click(0, 0));
    expect_terminal_given_back(session, 0);
    EXPECT_TRUE(same_files(saves.snapshot(), files_before));  // the sheet was left unsaved
}

// At 80 x 24 the terminal's rows are the screen's from its second on.
TEST_F(Mouse, At24RowsTheRowsAreTheShownRows) {
    SampleSaves saves;
    SessionOptions options = fenedit_in(saves.path());
    options.rows = 24;
    TmuxSession session(options);
    ASSERT_TRUE(session.wait_for_text("PARTY2.SAV"));
    session.send_bytes(click(9, 9));  // the screen's row 10: PARTY1.SAV
    ASSERT_TRUE(session.wait_until([](const test::TerminalModel& screen) {
        return cells_are(screen, Span{9, 8, "PARTY1.SAV", 0x5E});
    })) << session.last_screen().text();
}

}  // namespace
}  // namespace e2e
