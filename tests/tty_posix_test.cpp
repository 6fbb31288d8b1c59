// The tty: the terminal's modes and screen while the program runs, given back as they were.
#include "host/terminal/tty.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "support/pty_pair.h"

namespace {

TEST(Tty, RefusesWhatIsNoTerminal) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    EXPECT_FALSE(host::tty_start(fds[0], fds[1]));
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(Tty, RawWhileRunningAndGivenBackAsItWas) {
    test::PtyPair pty;
    termios before{};
    ASSERT_EQ(::tcgetattr(pty.terminal(), &before), 0);
    ASSERT_TRUE(host::tty_start(pty.terminal(), pty.terminal()));

    termios raw{};
    ASSERT_EQ(::tcgetattr(pty.terminal(), &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    // alternate screen, autowrap off, cursor hidden, metaSendsEscape saved and on, bracketed
    // paste on: sent in the first frame's write
    EXPECT_EQ(pty.output(), "");
    ASSERT_TRUE(host::tty_write("frame"));
    EXPECT_EQ(pty.output(), "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1036s\x1b[?1036h\x1b[?2004hframe");
    ASSERT_TRUE(host::tty_write("next"));
    EXPECT_EQ(pty.output(), "next");

    host::tty_restore();
    // each step undone, in reverse order
    EXPECT_EQ(pty.output(),
              "\x1b[?1006l\x1b[?1000l\x1b[?2004l\x1b[?1036r\x1b(B\x1b[0m\x1b[0 "
              "q\x1b[?25h\x1b[?7h\x1b[?1049l");
    termios after{};
    ASSERT_EQ(::tcgetattr(pty.terminal(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);

    host::tty_restore();  // a second time changes nothing
    EXPECT_EQ(pty.output(), "");
}

// More than the terminal takes at once: each write goes on from the byte the last one stopped
// at, across the pieces of the first frame's write.
TEST(Tty, AWriteCutShortGoesOnWhereItStopped) {
    test::PtyPair pty;
    ASSERT_TRUE(host::tty_start(pty.terminal(), pty.terminal()));
    std::string frame;
    for (int k = 0; k < 300'000; ++k) frame += static_cast<char>('a' + k % 26);
    ASSERT_TRUE(host::tty_write(frame, "end"));
    const std::string written = pty.output();
    EXPECT_EQ(written.size(), host::tty_enter_bytes.size() + frame.size() + 3);
    EXPECT_TRUE(written == std::string(host::tty_enter_bytes) + frame + "end");
    ASSERT_TRUE(host::tty_write(frame, "end"));
    EXPECT_TRUE(pty.output() == frame + "end");
    host::tty_restore();
}

// Modes changed while the process was stopped (a shell's, say) are set raw again.
TEST(Tty, ResumeSetsRawModeAgain) {
    test::PtyPair pty;
    termios before{};
    ASSERT_EQ(::tcgetattr(pty.terminal(), &before), 0);
    ASSERT_TRUE(host::tty_start(pty.terminal(), pty.terminal()));
    host::tty_restore();
    pty.output();
    ASSERT_TRUE(host::tty_resume());
    termios raw{};
    ASSERT_EQ(::tcgetattr(pty.terminal(), &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    ASSERT_TRUE(host::tty_write("frame"));
    EXPECT_EQ(pty.output(), std::string(host::tty_enter_bytes) + "frame");
    host::tty_restore();
    termios after{};
    ASSERT_EQ(::tcgetattr(pty.terminal(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
}

// Kinds of terminal that cannot show a full screen, each refused with its reason.
TEST(Tty, TermNamesTerminalsThatCannotShowTheScreen) {
    struct Case {
        const char* term;
        const char* reason;  // nullptr: usable
    };
    for (const auto& [term, reason] : {
             Case{nullptr, "TERM is not set, so the kind of terminal is unknown"},
             Case{"", "TERM is empty, so the kind of terminal is unknown"},
             Case{"dumb", "TERM is dumb: this terminal cannot show a full screen"},
             Case{"xterm-256color", nullptr},
             Case{"linux", nullptr},
             Case{"vt100", nullptr},
         }) {
        const char* found = host::tty_unusable_reason(term);
        const std::string label = term ? term : "(unset)";
        if (reason == nullptr) {
            EXPECT_EQ(found, nullptr) << label;
        } else {
            ASSERT_NE(found, nullptr) << label;
            EXPECT_STREQ(found, reason) << label;
        }
    }
}

TEST(Tty, SignalsArriveThroughThePipe) {
    test::PtyPair pty;
    ASSERT_TRUE(host::tty_start(pty.terminal(), pty.terminal()));
    host::tty_take_signals();
    ::raise(SIGWINCH);
    ::raise(SIGCONT);
    EXPECT_EQ(host::tty_take_signals(), (std::vector<int>{SIGWINCH, SIGCONT}));
    EXPECT_EQ(host::tty_take_signals(), std::vector<int>{});
    host::tty_restore();
}

TEST(Tty, WindowSize) {
    test::PtyPair pty(30, 100);
    ASSERT_TRUE(host::tty_start(pty.terminal(), pty.terminal()));
    EXPECT_EQ(host::tty_size(), (host::TerminalSize{30, 100}));
    pty.resize(20, 60);
    EXPECT_EQ(host::tty_size(), (host::TerminalSize{20, 60}));
    host::tty_restore();
}

// Leaving without tty_restore(): at exit, on abort, on a crash.
TEST(Tty, GivenBackOnEveryWayOut) {
    test::PtyPair pty;
    termios before{};
    ASSERT_EQ(::tcgetattr(pty.terminal(), &before), 0);
    struct Case {
        const char* how;
        void (*leave)();
        int signal_number;  // 0: exits with 3
    };
    for (const auto& [how, leave, signal_number] : {
             Case{"exit", [] { std::exit(3); }, 0},
             Case{"abort", [] { std::abort(); }, SIGABRT},
             Case{"crash", [] { ::raise(SIGSEGV); }, SIGSEGV},
         }) {
        const pid_t child = pty.fork_process();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit no_core{0, 0};
            ::setrlimit(RLIMIT_CORE, &no_core);
            if (!host::tty_start(pty.terminal(), pty.terminal())) ::_exit(1);
            leave();
            ::_exit(2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (signal_number == 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << how;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << how;
        }
        EXPECT_TRUE(pty.output().ends_with(host::tty_leave_bytes)) << how;
        termios after{};
        ASSERT_EQ(::tcgetattr(pty.terminal(), &after), 0);
        EXPECT_EQ(after.c_lflag, before.c_lflag) << how;
    }
}

}  // namespace
