// The mouse in tmux: its reports on while fenedit runs (SGR presses and the wheel, never
// motion), off with --no-mouse or FENEDIT_MOUSE=0, and off again once the run is over.
#include <gtest/gtest.h>

#include <string>

#include "e2e/fenedit_e2e.h"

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

}  // namespace
}  // namespace e2e
