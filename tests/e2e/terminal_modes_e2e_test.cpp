// The terminal on the way out and after a stop: a terminal without an alternate screen is left
// plain, and a stop that nobody can continue gives the screen back at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "e2e/fenedit_e2e.h"

namespace e2e {
namespace {

class TerminalModes : public testing::Test {
  protected:
    void SetUp() override {
        if (!tmux_available()) FAIL() << tmux_missing_message;
    }
};

// Without an alternate screen what fenedit drew stays; its closing clear leaves the screen
// blank and the cursor at the top, where the shell goes on.
TEST_F(TerminalModes, WithoutAnAlternateScreenTheShellGoesOnAtTheTopOfAPlainScreen) {
    // At 24 rows the screen's top row is left out, and the closing cursor with it.
    for (const int rows : {25, 24}) {
        SCOPED_TRACE(testing::Message() << rows << " rows");
        SampleSaves saves;
        SessionOptions options = fenedit_from_shell(saves.path());
        options.alternate_screen = false;
        options.rows = rows;
        TmuxSession session(options);
        ASSERT_TRUE(session.wait_for_text("*.SAV")) << session.last_screen().text();
        ASSERT_FALSE(pane_modes(session).alternate_screen);
        session.send_keys({"Escape"});
        ASSERT_TRUE(session.wait_for_text("Hit a key to continue")) << session.last_screen().text();
        session.send_keys({"x"});
        ASSERT_TRUE(session.wait_for_text("exit 0")) << session.last_screen().text();
        const test::TerminalModel after = session.capture();
        EXPECT_TRUE(after.row_text(0).starts_with(tty_kept_line)) << after.text();
        EXPECT_TRUE(after.row_text(1).starts_with("exit 0")) << after.text();
        for (int row = 2; row < rows; ++row) {
            EXPECT_EQ(after.row_text(row), std::string(80, ' ')) << row << "\n" << after.text();
        }
        const PaneModes modes = pane_modes(session);
        EXPECT_TRUE(modes.cursor_visible);
        EXPECT_TRUE(modes.autowrap);
    }
}

// fenedit as the pane's own process, the leader of its session, as `tmux new-session fenedit`
// or a terminal started on it would have it: nobody can continue it, so the kernel discards
// SIGTSTP. fenedit takes the terminal again at once: the screen is back and keys are keys.
TEST_F(TerminalModes, AStopThatNobodyCanContinueGivesTheScreenBackAtOnce) {
    SampleSaves saves;
    TmuxSession session(session_options({"sleep", "600"}, saves.path()));
    std::vector<std::string> respawn = {"respawn-pane",        "-k", "-c",
                                        saves.path().string(), "--", "env"};
    for (const auto& name : default_unset_env) respawn.insert(respawn.end(), {"-u", name});
    respawn.insert(respawn.end(), default_environment.begin(), default_environment.end());
    respawn.push_back(fenedit_binary);
    session.tmux(respawn);

    ASSERT_TRUE(wait_for_cells(session, {picker_top_border(saves.path())}));
    const int pid = session.pid();
    ASSERT_EQ(::getsid(pid), pid) << "fenedit is not the session leader";
    ASSERT_EQ(::kill(pid, SIGTSTP), 0);
    session.send_keys({"Right"});
    std::vector<Span> moved = key_help_box();
    moved.push_back(picker_top_border(saves.path()));
    moved.push_back({9, 8, "../       ", 0x70});
    moved.push_back({9, 21, "OLD/      ", 0x5E});
    ASSERT_TRUE(wait_for_cells(session, moved));
    EXPECT_TRUE(pane_modes(session).alternate_screen);

    session.send_keys({"Escape"});
    ASSERT_TRUE(session.wait_for_text("Hit a key to continue")) << session.last_screen().text();
}

}  // namespace
}  // namespace e2e
