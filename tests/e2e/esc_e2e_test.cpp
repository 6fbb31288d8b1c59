// Esc and the keys that start like it, in tmux: a lone Esc acts when the terminal answers the
// device attributes query, a key whose bytes a slow link spreads out is still one key, and a
// terminal that never answers leaves the wait to decide.
#include <gtest/gtest.h>

#include <chrono>

#include "e2e/fenedit_e2e.h"

namespace e2e {
namespace {

class EscKey : public InTmux {};

const std::string slow_link_binary = SLOW_LINK_BINARY;

// fenedit behind a link that passes the terminal's bytes on `gap_ms` apart; `answers` false:
// the queries never reach the terminal.
SessionOptions behind_slow_link(const fs::path& dir, int gap_ms, bool answers) {
    return session_options(
        {slow_link_binary, std::to_string(gap_ms), answers ? "KEEP" : "DROP", fenedit_binary}, dir);
}

const Span bar_on_old = {9, 21, "OLD/      ", 0x5E};

// ESC [ C with 60 ms between its bytes, more than the 40 ms wait: Right, never Esc (which
// would end the run) followed by "[C".
TEST_F(EscKey, AKeySpreadOutByASlowLinkIsOneKey) {
    SampleSaves saves;
    TmuxSession session(behind_slow_link(saves.path(), 60, true));
    ASSERT_TRUE(wait_for_cells(session, starting_listing(saves.path())));
    session.send_bytes("\x1b[C");
    ASSERT_TRUE(wait_for_cells(session, {bar_on_old}));
    session.send_bytes("\x1bOD");  // Left, in its other form
    ASSERT_TRUE(wait_for_cells(session, starting_listing(saves.path())));
    EXPECT_FALSE(session.has_exited());
    EXPECT_TRUE(end_run_from_picker(session));  // and a lone Esc over the same slow link
}

// Over the slow link every byte comes alone, so each key's ESC is asked about and the answer
// comes a byte at a time: none of it reaches the name editor, and the keys around it do.
TEST_F(EscKey, AnAnswerInPiecesNeverReachesTheNameEditor) {
    SampleSaves saves;
    TmuxSession session(behind_slow_link(saves.path(), 60, true));
    ASSERT_TRUE(open_roster_on(session, saves.path(), "Down"));
    session.send_keys({"Enter"});
    ASSERT_TRUE(wait_for_cells(session, {{8, 23, "Aldo     ", 0x5E}}));
    session.send_keys({"Enter"});
    session.send_text("x");
    session.send_bytes("\x1b[C");  // Right, which the name editor ignores
    session.send_text("y");
    session.send_keys({"Enter"});
    ASSERT_TRUE(wait_for_cells(session, {{8, 23, "Aldoxy   ", 0x5E}}));
}

// With a wait of 5 s a lone Esc that waited for it would not show the prompt in time.
TEST_F(EscKey, ALoneEscActsWhenTheTerminalAnswers) {
    SampleSaves saves;
    SessionOptions options = fenedit_in(saves.path());
    options.environment.push_back("ESCDELAY=5000");
    TmuxSession session(options);
    ASSERT_TRUE(wait_for_cells(session, starting_listing(saves.path())));
    session.send_bytes("\x1b");
    EXPECT_TRUE(session.wait_for_text("Hit a key to continue", std::chrono::milliseconds(2500)))
        << session.last_screen().text();
    session.send_keys({"x"});
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_status(), 0);
}

// No answer ever: keys sent whole are read as before, and a lone Esc once its wait is over.
TEST_F(EscKey, WithoutAnAnswerTheWaitDecides) {
    SampleSaves saves;
    SessionOptions options = behind_slow_link(saves.path(), 0, false);
    options.environment.push_back("ESCDELAY=300");
    TmuxSession session(options);
    ASSERT_TRUE(wait_for_cells(session, starting_listing(saves.path())));
    session.send_bytes("\x1b[C");
    ASSERT_TRUE(wait_for_cells(session, {bar_on_old}));
    EXPECT_TRUE(end_run_from_picker(session));
}

}  // namespace
}  // namespace e2e
