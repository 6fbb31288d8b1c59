// The tmux harness itself, on small shell commands whose screen and exit are known.
#include "e2e/tmux_session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/process.h"

namespace e2e {
namespace {

// Runs small commands through TmuxSession and checks what comes back: cells and colours, key
// bytes, exit codes, directory, environment, window size and the end of the server. The command
// runs in its own time, so a test waits for the text or the exit it expects before checking the
// details. Commands whose screen is examined stay alive in sleep or cat meanwhile.
class TmuxSessionTest : public InTmux {};

// A shell command that prints its first argument as it stands and then waits.
SessionOptions printing(const std::string& bytes) {
    // The second "sh" fills $0, which makes the bytes $1. Going through '%s' they are not read as
    // a printf format, so percent signs and backslashes arrive unchanged.
    return session_options({"sh", "-c", "printf '%s' \"$1\"; exec sleep 60", "sh", bytes});
}

TEST_F(TmuxSessionTest, CellsCarryTheGlyphsAndColoursTheProgramWrote) {
    struct Case {
        const char* sgr;
        const char* glyph;
        std::uint8_t code;
        std::optional<std::uint8_t> attribute;
    };
    // The attribute holds the background in the high four bits and the foreground in the low four.
    // Yellow 255;255;85 is 14 and blue 0;0;170 is 1, giving 0x1E. Blink adds 0x80: bright red 12
    // on blue 1 gives 0x9C. Reverse swaps the two: 33 on 40 is 6 on 0, shown as 0x60. The
    // terminal's default colours have no attribute, hence nullopt.
    const Case cases[] = {
        {"\x1b[38;2;255;255;85;48;2;0;0;170m", "┌", 0xDA, 0x1E},
        {"\x1b[38;2;170;170;170;48;2;170;0;170m", "─", 0xC4, 0x57},
        {"\x1b[38;5;231;48;5;19m", "☺", 0x01, 0x1F},
        {"\x1b[0;30;47m", "·", 0xFA, 0x70},
        {"\x1b[0;91;44;5m", "⌂", 0x7F, 0x9C},
        {"\x1b[0;7;33;40m", "A", 'A', 0x60},
        {"\x1b[0;36;41m", "é", 0x82, 0x43},
        {"\x1b[0m", "Z", 'Z', std::nullopt},
    };
    std::string bytes = "\x1b[3;5H";  // the cells start at row 2, column 4
    for (const auto& c : cases) bytes += std::string(c.sgr) + c.glyph;
    TmuxSession session(printing(bytes));
    // Z is the last glyph written, so once it shows, the cells before it are there too.
    ASSERT_TRUE(session.wait_for_text("Z")) << screen_dump(session.last_screen());

    const test::TerminalModel screen = session.capture();
    ASSERT_EQ(screen.rows(), 25);
    ASSERT_EQ(screen.columns(), 80);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        // The cursor sequence counts from 1 and at() from 0, so 3;5 is row 2, column 4. Each glyph
        // is one cell wide, which puts case i at column 4 + i.
        const test::TermCell& cell = screen.at(2, 4 + i);
        EXPECT_EQ(cell.glyph, cases[i].glyph) << i;
        EXPECT_EQ(cp437_code(cell), cases[i].code) << i;
        EXPECT_EQ(pc_attribute(cell), cases[i].attribute) << i;
    }
    EXPECT_EQ(screen.at(2, 3).glyph, " ");
    EXPECT_EQ(pc_attribute(screen.at(24, 79)), std::nullopt);
}

TEST_F(TmuxSessionTest, TextAndNamedKeysReachTheProgram) {
    // cat -v shows what the terminal sent; the line discipline echoes as it comes.
    TmuxSession session(session_options({"cat", "-v"}));
    session.send_text("héllo wörld");
    // The terminal hands cat its input by whole lines, so nothing comes back from cat before
    // Enter.
    session.send_keys({"Enter"});
    // cat -v writes a byte from 0x80 up as M- and the byte less 0x80: é is C3 A9, shown as M-C and
    // M-), and ö is C3 B6, shown as M-C and M-6.
    ASSERT_TRUE(session.wait_for_text("hM-CM-)llo wM-CM-6rld"))
        << screen_dump(session.last_screen());
    EXPECT_TRUE(session.last_screen().contains("héllo wörld"));  // the terminal's echo
    session.send_keys({"F10", "Up", "Enter"});
    ASSERT_TRUE(session.wait_for_text("^[[21~^[[A")) << screen_dump(session.last_screen());
}

TEST_F(TmuxSessionTest, TellsWhenTheCommandExitedAndWithWhatStatus) {
    struct Case {
        const char* script;
        int status;
    };
    // In the last case $$ is the inner shell's own id, so the signal ends the command and not the
    // wrapper, which then records 128 + 15 = 143.
    for (auto [script, status] : {
             Case{"exit 0", 0},
             Case{"exit 3", 3},
             Case{"kill -TERM $$", 128 + 15},
         }) {
        TmuxSession session(session_options({"sh", "-c", script}));
        ASSERT_TRUE(session.wait_for_exit()) << script;
        EXPECT_TRUE(session.has_exited()) << script;
        EXPECT_EQ(session.exit_status(), status) << script;
    }
}

TEST_F(TmuxSessionTest, ARunningCommandHasNoExitStatus) {
    TmuxSession session(session_options({"sleep", "60"}));
    EXPECT_FALSE(session.has_exited());
    EXPECT_EQ(session.exit_status(), std::nullopt);
    // This wait runs its full time, so it is kept short; sleep far outlasts it.
    EXPECT_FALSE(session.wait_for_exit(100ms));
    EXPECT_GT(session.pid(), 1);
}

TEST_F(TmuxSessionTest, WaitingForTextThatNeverComesFails) {
    TmuxSession session(printing("something else"));
    EXPECT_FALSE(session.wait_for_text("never shown", 200ms));
    // A wait that fails still leaves its last capture behind, which the failure messages rely on.
    EXPECT_TRUE(session.last_screen().contains("something else"));
}

TEST_F(TmuxSessionTest, TheCommandRunsInTheGivenDirectoryWithTheHarnessEnvironment) {
    test::TempDir dir;
    // ${NO_COLOR-unset} without a colon prints "unset" only if the variable is absent; an empty
    // one would print nothing.
    SessionOptions options = session_options(
        {"sh", "-c", "echo \"[$(pwd)] $TERM $COLORTERM ${NO_COLOR-unset} $EXTRA\"; exec sleep 60"},
        dir.path);
    options.environment = {"EXTRA=given"};
    ::setenv("NO_COLOR", "1", 1);  // the caller's, which must not reach the command
    // Must stand between setenv and unsetenv, because the processes started here inherit the
    // environment of this moment.
    TmuxSession session(options);
    ::unsetenv("NO_COLOR");
    std::string expected = "[";  // appended to: g++ 12 -O3 -Wrestrict misreads prepending
    expected +=
        std::filesystem::canonical(dir.path).string() + "] xterm-256color truecolor unset given";
    EXPECT_TRUE(session.wait_for_text(expected)) << screen_dump(session.last_screen());
}

TEST_F(TmuxSessionTest, ResizeChangesTheTerminalTheProgramSees) {
    TmuxSession session(
        session_options({"sh", "-c", "stty size; read line; stty size; exec sleep 60"}));
    // stty prints rows before columns, the reverse of resize's arguments: resize(100, 30) shows as
    // 30 100.
    ASSERT_TRUE(session.wait_for_text("25 80")) << screen_dump(session.last_screen());
    session.resize(100, 30);
    // The read holds back the second stty until this Enter, so the resize has to come first.
    session.send_keys({"Enter"});
    ASSERT_TRUE(session.wait_for_text("30 100")) << screen_dump(session.last_screen());
    EXPECT_EQ(session.capture().columns(), 100);
    EXPECT_EQ(session.capture().rows(), 30);
}

TEST_F(TmuxSessionTest, TheServerAndItsSocketGoAwayWithTheSession) {
    std::string socket;
    std::filesystem::path socket_path;
    {
        TmuxSession session(session_options({"sleep", "60"}));
        socket = session.socket_name();
        socket_path = session.tmux({"display-message", "-p", "#{socket_path}"});
        // Cuts the newline that tmux() leaves on the output; with it the path would name no
        // existing file.
        socket_path = socket_path.string().substr(0, socket_path.string().size() - 1);
        ASSERT_TRUE(std::filesystem::exists(socket_path));
        // Calls run_process directly, since a failure is a result to compare here and session.tmux
        // would throw.
        EXPECT_EQ(run_process({"tmux", "-L", socket, "has-session"}).exit_status, 0);
    }
    // The session's destructor has run at the end of the block above; only the copied names are
    // left to ask with.
    EXPECT_NE(run_process({"tmux", "-L", socket, "has-session"}).exit_status, 0);
    EXPECT_FALSE(std::filesystem::exists(socket_path));
}

}  // namespace
}  // namespace e2e
