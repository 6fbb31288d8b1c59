// The terminal backend on a pseudo-terminal: keys in, frames out, resizes, signals.
#include "host/terminal/terminal_backend.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "host/terminal/tty.h"
#include "support/pty_pair.h"
#include "support/terminal_model.h"

namespace {

using host::ColourMode;

// Each row gives the environment values in the order of the call below, then the options expected.
// Rows five to nine without a colour hint show the fallback to 16 colours, while an explicit "16"
// wins over a truecolor hint. An escape delay that is no number, "x", falls back to 40. Either SSH
// value alone raises the default to 100, but a delay given as "10" still wins over both.
TEST(TerminalOptions, FromTheEnvironmentAndLocale) {
    struct Case {
        const char *colors, *no_color, *colorterm, *term, *escdelay, *ssh_connection, *ssh_tty,
            *codeset;
        ColourMode mode;
        bool utf8;
        int delay;
        bool locale_input;
    };
    const char* ssh = "192.0.2.7 52314 192.0.2.1 22";
    for (const auto& c : {
             Case{nullptr, nullptr, "truecolor", "xterm", nullptr, nullptr, nullptr, "UTF-8",
                  ColourMode::truecolor, true, 40, false},
             Case{nullptr, nullptr, nullptr, "xterm-256color", "100", nullptr, nullptr, "utf8",
                  ColourMode::palette256, true, 100, false},
             Case{nullptr, nullptr, nullptr, "linux", nullptr, nullptr, nullptr, "ANSI_X3.4-1968",
                  ColourMode::ansi16, true, 40, false},  // the C locale still gets UTF-8
             Case{nullptr, "1", nullptr, "xterm", nullptr, nullptr, nullptr, "ISO-8859-1",
                  ColourMode::monochrome, false, 40, true},
             Case{nullptr, nullptr, nullptr, "xterm", nullptr, nullptr, nullptr, "ISO-8859-15",
                  ColourMode::ansi16, false, 40, true},
             Case{"16", nullptr, "truecolor", "xterm", "x", nullptr, nullptr, "KOI8-R",
                  ColourMode::ansi16, false, 40, true},
             Case{nullptr, nullptr, nullptr, "xterm", nullptr, ssh, nullptr, "UTF-8",
                  ColourMode::ansi16, true, 100, false},
             Case{nullptr, nullptr, nullptr, "xterm", nullptr, nullptr, "/dev/pts/1", "UTF-8",
                  ColourMode::ansi16, true, 100, false},
             Case{nullptr, nullptr, nullptr, "xterm", "10", ssh, "/dev/pts/1", "UTF-8",
                  ColourMode::ansi16, true, 10, false},
         }) {
        const auto options =
            host::terminal_options(c.colors, c.no_color, c.colorterm, c.term, c.escdelay,
                                   c.ssh_connection, c.ssh_tty, c.codeset);
        EXPECT_EQ(options.render.colours, c.mode) << c.codeset;
        EXPECT_EQ(options.render.utf8, c.utf8) << c.codeset;
        EXPECT_EQ(options.escape_delay_ms, c.delay) << c.codeset;
        EXPECT_EQ(options.locale_input, c.locale_input) << c.codeset;
    }
}

// Attribute bytes hold the background in the high four bits and the foreground in the low four:
// 0x17 is white on blue, sent as 37;44. The nine differently coloured cells make the frame change
// pen in the middle of a row. The cursor is hidden so that a frame's exact bytes hold no cursor
// update after the cells.
host::TextScreen sample_screen() {
    host::TextScreen screen;
    for (host::Cell& cell : screen.cells) cell = {' ', 0x17};
    for (int column = 0; column < 9; ++column) screen.at(5, 10 + column) = {'A', 0x5E};
    screen.cursor.visible = false;
    return screen;
}

// Compares glyphs only, so a wrong colour passes here. The model must have at least the screen's
// rows and columns; cells beyond them are not looked at. A mismatch ends this helper at the first
// bad cell, but the calling test goes on.
void expect_screen(const test::TerminalModel& terminal, const host::TextScreen& screen) {
    for (int row = 0; row < host::screen_rows; ++row) {
        for (int column = 0; column < host::screen_columns; ++column) {
            ASSERT_EQ(terminal.at(row, column).glyph,
                      test::glyph_of(static_cast<char32_t>(screen.at(row, column).character)))
                << row << "," << column;
        }
    }
}

// The terminal is started before each test body, so a test can construct its backend straight
// away. Tests that fork first restore it, so that the child starts from the original modes, and
// start it again at the end for TearDown.
class TerminalBackendTest : public testing::Test {
  protected:
    void SetUp() override {
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(host::tty_start(pty.terminal(), pty.terminal()));
        // Signals are process-wide: one left over from an earlier test would otherwise reach this
        // test's backend.
        host::tty_take_signals();
        pty.output();
    }
    void TearDown() override { host::tty_restore(); }

    // A fixed colour mode keeps the expected escape sequences independent of the environment the
    // tests run in.
    host::TerminalOptions options() const {
        host::TerminalOptions o;
        o.render.colours = ColourMode::ansi16;
        return o;
    }

    // Counts codes, not keys: a key sent as 0 plus a second code takes two. read_code waits for
    // input, so a count larger than what was typed hangs the test.
    std::vector<std::uint8_t> read_codes(host::TerminalBackend& backend, std::size_t count) {
        std::vector<std::uint8_t> codes;
        while (codes.size() < count) codes.push_back(backend.read_code());
        return codes;
    }

    // As a member it outlives TearDown, so the descriptor is still open when the modes are
    // restored.
    test::PtyPair pty;
};

TEST_F(TerminalBackendTest, KeysAsConsoleCodes) {
    host::TerminalBackend backend(pty.terminal(), options());
    pty.type("\x1b[A\xc3\xa9\r\x1b[15;5~x\x1b[Zq\x03");
    // Up gives 0, 0x48; the two UTF-8 bytes of é become the single code 0x82; F5 gives 0, 0x3F
    // although the sequence carries a modifier. The sequence ending in Z yields nothing, so 'q'
    // follows 'x' directly. 0x03 arrives as a code rather than as an interrupt.
    EXPECT_EQ(read_codes(backend, 9),
              (std::vector<std::uint8_t>{0, 0x48, 0x82, 0x0D, 0, 0x3F, 'x', 'q', 0x03}));
    pty.type("\x1b");  // alone: comes once the wait for more runs out
    EXPECT_EQ(backend.read_code(), 0x1B);
}

TEST_F(TerminalBackendTest, FramesSendOnlyWhatChanged) {
    host::TerminalBackend backend(pty.terminal(), options());
    test::TerminalModel terminal(25, 80);
    host::TextScreen screen = sample_screen();
    backend.present(screen);
    terminal.feed(pty.output());
    expect_screen(terminal, screen);

    backend.present(screen);
    EXPECT_EQ(pty.output(), "");

    screen.at(7, 3) = {'Z', 0x17};
    backend.present(screen);
    const std::string frame = pty.output();
    // Positions on the wire count from 1, so row 7, column 3 becomes 8;4.
    EXPECT_EQ(frame, "\x1b[8;4H\x1b[0;37;44mZ");
    // The same model is fed again: one changed cell must complete the picture left by the first
    // frame.
    terminal.feed(frame);
    expect_screen(terminal, screen);
}

TEST_F(TerminalBackendTest, AResizeSendsEveryCellAgain) {
    host::TerminalBackend backend(pty.terminal(), options());
    const host::TextScreen screen = sample_screen();
    backend.present(screen);
    // Drops the first frame, so the fresh model below can only be filled by what the resize causes
    // to be sent.
    pty.output();
    pty.resize(30, 100);
    // Gives read_code something to return; the redraw has to happen inside that call, before it
    // hands back the 'k'.
    pty.type("k");
    ::raise(SIGWINCH);
    EXPECT_EQ(backend.read_code(), 'k');
    test::TerminalModel terminal(30, 100);
    terminal.feed(pty.output());
    expect_screen(terminal, screen);
    // The bottom right cell lies outside the 80 x 25 screen and must be black, not the screen's
    // blue.
    EXPECT_EQ(terminal.at(29, 99).pen.bg, (test::TermColour{test::TermColour::indexed, 0}));
}

// Keys typed while the terminal is too small go nowhere; the screen comes back as it was.
TEST_F(TerminalBackendTest, TooSmallIgnoresKeysUntilLargeEnough) {
    pty.resize(20, 60);
    host::TerminalBackend backend(pty.terminal(), options());
    const host::TextScreen screen = sample_screen();
    backend.present(screen);
    EXPECT_NE(pty.output().find("fenedit needs 80 x 25"), std::string::npos);
    pty.type("a");
    // The pty hands typed bytes on asynchronously: until "a" is queued, an empty queue would
    // not mean that the backend took it.
    while (pty.unread_input() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread grow([this] {
        // once the backend has taken the "a", the terminal grows
        while (pty.unread_input() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The order matters: the new size must be in place when the signal is handled, and the
        // signal must be raised before "b" is typed, or "b" could be dropped like "a" and the read
        // would never end.
        pty.resize(25, 80);
        ::raise(SIGWINCH);
        pty.type("b");
    });
    EXPECT_EQ(backend.read_code(), 'b');
    grow.join();
    test::TerminalModel terminal(25, 80);
    // The notice was already taken from the output above, so the screen can only come from the
    // redraw after growing.
    terminal.feed(pty.output());
    expect_screen(terminal, screen);
}

TEST_F(TerminalBackendTest, SleepingLeavesKeysQueued) {
    host::TerminalBackend backend(pty.terminal(), options());
    pty.type("z");
    const std::int64_t until = backend.now_ms() + 30;
    backend.sleep_until(until);
    EXPECT_GE(backend.now_ms(), until);
    EXPECT_EQ(pty.unread_input(), 1);
    EXPECT_EQ(backend.read_code(), 'z');
}

// In a child process, since these end it.
TEST_F(TerminalBackendTest, EndingSignalsRestoreAndExitWith128PlusTheSignal) {
    termios before{};
    // Restored before the modes are read, so that "before" holds the original modes and not the
    // raw ones.
    host::tty_restore();
    ASSERT_EQ(::tcgetattr(pty.terminal(), &before), 0);
    pty.output();
    for (const int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        const pid_t child = pty.fork_process();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Exit codes tell the outcomes apart: 1 for a failed start, 2 if read_code returns,
            // and 128 plus the signal as expected, such as 143 for SIGTERM. _exit keeps the child
            // from running the test program's own exit handlers.
            if (!host::tty_start(pty.terminal(), pty.terminal())) ::_exit(1);
            host::TerminalBackend backend(pty.terminal(), options());
            backend.present(sample_screen());
            ::raise(signal_number);
            backend.read_code();
            ::_exit(2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << signal_number;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
        EXPECT_TRUE(pty.output().ends_with(host::tty_leave_bytes)) << signal_number;
        termios after{};
        ASSERT_EQ(::tcgetattr(pty.terminal(), &after), 0);
        EXPECT_EQ(after.c_lflag, before.c_lflag) << signal_number;
    }
    ASSERT_TRUE(host::tty_start(pty.terminal(), pty.terminal()));
}

TEST_F(TerminalBackendTest, StopGivesTheTerminalBackAndContinueDrawsEverything) {
    host::tty_restore();
    pty.output();
    const pid_t child = pty.fork_process();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setpgid(0, 0);  // a group of its own, so the stop is not discarded
        if (!host::tty_start(pty.terminal(), pty.terminal())) ::_exit(1);
        host::TerminalBackend backend(pty.terminal(), options());
        backend.present(sample_screen());
        ::raise(SIGTSTP);
        ::_exit(backend.read_code());
    }
    int status = 0;
    // WUNTRACED makes the wait return when the child stops; without it the call would wait for an
    // exit that cannot come yet.
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(pty.output().ends_with(host::tty_leave_bytes));
    termios stopped{};
    ASSERT_EQ(::tcgetattr(pty.terminal(), &stopped), 0);
    // Line mode being on again shows that the shell would get a usable terminal while the child is
    // stopped.
    EXPECT_NE(stopped.c_lflag & ICANON, 0u);

    ::kill(child, SIGCONT);
    std::string resumed;
    while (resumed.find("\x1b[2J") == std::string::npos) resumed += pty.output();
    // The loop ends as soon as the clear sequence is seen, which may be before the rest of the
    // frame has been read.
    resumed += pty.output();
    pty.type("q");  // only now: typed while stopped, it would have been echoed
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 'q');
    EXPECT_TRUE(resumed.starts_with(host::tty_enter_bytes));
    test::TerminalModel terminal(25, 80);
    // The enter bytes are checked above and cut off here, leaving the model just the clear and the
    // full frame.
    terminal.feed(resumed.substr(host::tty_enter_bytes.size()));
    expect_screen(terminal, sample_screen());
    ASSERT_TRUE(host::tty_start(pty.terminal(), pty.terminal()));
}

}  // namespace
