// Ending signals from outside: the terminal is given back and the exit status is 128 + the
// signal; a save that has begun is in the file.
#include <gtest/gtest.h>
#include <signal.h>

#include "e2e/fenedit_e2e.h"
#include "support/record_oracle.h"

namespace e2e {
namespace {

// Each test starts fenedit in a tmux pane on its own sample saves and waits for known cells before
// it acts, so the signal or key meets a known screen. Signals from kill go to the shell's child,
// not to the shell, which lives on to report the exit status. The Ctrl+Z tests go through the
// keyboard instead, once with job control and once without.
class Signals : public InTmux {};

// EXPECT_GT doesn't stop the caller, so callers assert the pid again before kill: a pid of 0 would
// signal the test's own process group, and -1 every process it may signal.
int fenedit_pid(TmuxSession& session) {
    const int pid = child_of(session.pid());
    EXPECT_GT(pid, 0) << "no fenedit under the shell";
    return pid;
}

TEST_F(Signals, AnEndingSignalInTheRosterRestoresTheTerminal) {
    struct Case {
        int signal;
        int status;
    };
    for (auto [signal, status] :
         {Case{SIGTERM, 143}, Case{SIGHUP, 129}, Case{SIGINT, 130}, Case{SIGQUIT, 131}}) {
        SCOPED_TRACE(status);
        SampleSaves saves;
        // Taken before fenedit starts, so a write at any point of the run shows up in the
        // comparison.
        const auto files_before = saves.snapshot();
        TmuxSession session(fenedit_from_shell(saves.path()));
        ASSERT_TRUE(wait_for_cells(session, {picker_top_border(saves.path())}));
        session.send_keys({"Down", "Enter"});
        // These cells show that the roster has replaced the picker; a signal sent sooner could end
        // the run from the picker.
        ASSERT_TRUE(wait_for_cells(
            session, {{9, 6, " Aldric Fenwood          ", 0x5E}, {13, 11, " Esc to Quit ", 0x74}}));
        const int pid = fenedit_pid(session);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, signal), 0);
        expect_terminal_given_back(session, status);
        EXPECT_TRUE(same_files(saves.snapshot(), files_before));
    }
}

TEST_F(Signals, TermDuringTheSavingNoticeKeepsTheSave) {
    SampleSaves saves;
    const std::size_t age_at = test::record::at(0, test::record::age);
    std::string expected = saves.bytes("PARTY1.SAV");
    // One step up in the first record's age, worked out from the file before fenedit touches it.
    expected[age_at] = static_cast<char>(expected[age_at] + 1);
    TmuxSession session(fenedit_from_shell(saves.path()));
    ASSERT_TRUE(open_roster_on(session, saves.path(), "Down"));
    session.send_keys({"Enter"});
    ASSERT_TRUE(wait_for_cells(session, {{8, 23, "Aldo     ", 0x5E}}));
    session.send_keys({"Down", "Down", "Right", "F10"});
    // The notice is the cue that the save is under way, so SIGTERM must come after it and not
    // straight after F10.
    ASSERT_TRUE(wait_for_cells(session, {{23, 24, "   Saving stats ... please wait    ", 0x9F}}));
    const int pid = fenedit_pid(session);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    expect_terminal_given_back(session, 143);
    EXPECT_TRUE(
        same_files({{"PARTY1.SAV", saves.bytes("PARTY1.SAV")}}, {{"PARTY1.SAV", expected}}));
}

// Ctrl+Z under a shell with job control stops fenedit with the terminal given back, and fg
// brings the screen back as it was; a shell without job control leaves the key ignored.
TEST_F(Signals, CtrlZSuspendsWhereTheShellHasJobControl) {
    SampleSaves saves;
    // set -m gives a non-interactive sh job control. The second "sh" becomes $0 and fenedit_binary
    // $1, and read holds the shell so the stopped state can be looked at before fg.
    TmuxSession session(session_options(
        {"sh", "-c", "set -m; \"$1\"; echo 'fenedit stopped'; read line; fg; echo \"exit $?\"",
         "sh", fenedit_binary},
        saves.path()));
    ASSERT_TRUE(wait_for_cells(session, starting_listing(saves.path())));
    // Moves off the starting entry, so the screen after fg can't be mistaken for a fresh start.
    session.send_keys({"Right"});
    ASSERT_TRUE(wait_for_cells(session, {{9, 21, "OLD/      ", 0x5E}}));
    session.send_keys({"C-z"});
    ASSERT_TRUE(session.wait_for_text("fenedit stopped")) << session.last_screen().text();
    EXPECT_FALSE(pane_modes(session).alternate_screen);
    session.send_keys({"Enter"});  // the shell reads its line, then fg
    ASSERT_TRUE(wait_for_cells(session, {{9, 21, "OLD/      ", 0x5E}}));
    EXPECT_TRUE(pane_modes(session).alternate_screen);
    session.send_keys({"Escape"});
    ASSERT_TRUE(session.wait_for_text("Hit a key to continue"));
    session.send_keys({"x"});
    EXPECT_TRUE(session.wait_for_text("exit 0")) << session.last_screen().text();
}

TEST_F(Signals, CtrlZIsIgnoredWithoutJobControl) {
    SampleSaves saves;
    TmuxSession session(fenedit_in(saves.path()));
    ASSERT_TRUE(wait_for_cells(session, starting_listing(saves.path())));
    // Right follows C-z at once: the highlight on OLD/ appears only if fenedit kept running and
    // reading keys.
    session.send_keys({"C-z", "Right"});
    ASSERT_TRUE(wait_for_cells(session, {{9, 21, "OLD/      ", 0x5E}}));
    EXPECT_TRUE(end_run_from_picker(session));
}

}  // namespace
}  // namespace e2e
