// The terminal backend on a pseudo-terminal: keys in, frames out, resizes, signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>

#include "host/mouse.h"
#include "host/terminal/terminal_backend.h"
#include "host/terminal/tty.h"
#include "support/backend_child.h"
#include "support/pty_pair.h"
#include "support/scoped_env.h"
#include "support/terminal_model.h"

namespace {

using host::ColourMode;

// The locale the C library would take for characters, told UTF-8 (or C) by its name alone.
TEST(TerminalOptions, ALocaleNamedUtf8NeedsNoLocaleLoaded) {
    struct Case {
        const char *lc_all, *lc_ctype, *lang;
        bool utf8;
    };
    const char* no = nullptr;
    for (const auto& [lc_all, lc_ctype, lang, utf8] : {
             Case{no, no, no, true},  // C
             Case{"", "", "", true}, Case{no, no, "de_DE.UTF-8", true},
             Case{no, no, "de_DE.utf8@euro", true}, Case{no, no, "POSIX", true},
             Case{no, no, "C.UTF-8", true}, Case{no, no, "de_DE", false},  // ISO-8859-1 by default
             Case{no, no, "de_DE.ISO-8859-1", false}, Case{no, no, "ru_RU.KOI8-R", false},
             Case{no, "ru_RU.KOI8-R", "de_DE.UTF-8", false},  // LC_CTYPE before LANG
             Case{"C.UTF-8", "ru_RU.KOI8-R", no, true},       // LC_ALL before both
             Case{"", "de_DE.ISO-8859-1", "C.UTF-8", false},  // an empty one counts as unset
         }) {
        EXPECT_EQ(host::locale_is_utf8(lc_all, lc_ctype, lang), utf8)
            << (lc_all ? lc_all : "-") << " " << (lc_ctype ? lc_ctype : "-") << " "
            << (lang ? lang : "-");
    }
}

TEST(TerminalOptions, FromTheEnvironmentAndLocale) {
    using host::Charset;
    struct Case {
        const char *colors, *no_color, *colorterm, *term, *escdelay, *ssh_connection, *ssh_tty,
            *codeset, *charset;
        ColourMode mode;
        Charset chosen;
        int delay;
        bool locale_input;
        std::size_t warnings;
    };
    const char* ssh = "192.0.2.7 52314 192.0.2.1 22";
    const char* no = nullptr;
    for (const auto& c : {
             Case{no, no, "truecolor", "xterm", no, no, no, "UTF-8", no, ColourMode::truecolor,
                  Charset::utf8, 40, false, 0},
             Case{no, no, no, "xterm-256color", "100", no, no, "utf8", no, ColourMode::palette256,
                  Charset::utf8, 100, false, 0},
             // the C locale still gets UTF-8
             Case{no, no, no, "linux", no, no, no, "ANSI_X3.4-1968", no, ColourMode::ansi16,
                  Charset::utf8, 40, false, 0},
             Case{no, "1", no, "xterm", no, no, no, "ISO-8859-1", no, ColourMode::monochrome,
                  Charset::locale, 40, true, 0},
             Case{no, no, no, "xterm", no, no, no, "ISO-8859-15", no, ColourMode::ansi16,
                  Charset::locale, 40, true, 0},
             Case{"16", no, "truecolor", "xterm", "x", no, no, "KOI8-R", no, ColourMode::ansi16,
                  Charset::locale, 40, true, 1},
             Case{no, no, no, "xterm", "10001", ssh, no, "UTF-8", no, ColourMode::ansi16,
                  Charset::utf8, 100, false, 1},
             Case{no, no, no, "xterm", "0", no, no, "UTF-8", no, ColourMode::ansi16, Charset::utf8,
                  0, false, 0},
             Case{no, no, no, "xterm", "", no, no, "UTF-8", no, ColourMode::ansi16, Charset::utf8,
                  40, false, 0},
             Case{"24bit", no, no, "xterm", no, no, no, "UTF-8", "ascii", ColourMode::truecolor,
                  Charset::ascii, 40, false, 0},
             // ASCII output, but the keys are still typed in the locale's set
             Case{no, no, no, "xterm", no, no, no, "ISO-8859-1", "ascii", ColourMode::ansi16,
                  Charset::ascii, 40, true, 0},
             Case{"mono", no, "truecolor", "xterm", no, no, no, "ISO-8859-15", "UTF8",
                  ColourMode::monochrome, Charset::utf8, 40, false, 0},
             Case{no, no, no, "xterm", no, no, no, "ISO-8859-1", "UTF-8", ColourMode::ansi16,
                  Charset::utf8, 40, false, 0},
             Case{"", no, no, "xterm-256color", no, no, no, "UTF-8", "", ColourMode::palette256,
                  Charset::utf8, 40, false, 0},
             // unknown values are named, and the choice is made as if they were not set
             Case{"88", no, "24bit", "xterm", no, no, no, "UTF-8", no, ColourMode::truecolor,
                  Charset::utf8, 40, false, 1},
             Case{"Truecolor", no, no, "xterm", no, no, no, "ISO-8859-1", "latin1",
                  ColourMode::ansi16, Charset::locale, 40, true, 2},
             // over ssh the Esc wait is longer, unless ESCDELAY says otherwise
             Case{no, no, no, "xterm", no, ssh, no, "UTF-8", no, ColourMode::ansi16, Charset::utf8,
                  100, false, 0},
             Case{no, no, no, "xterm", no, no, "/dev/pts/1", "UTF-8", no, ColourMode::ansi16,
                  Charset::utf8, 100, false, 0},
             Case{no, no, no, "xterm", "10", ssh, "/dev/pts/1", "UTF-8", no, ColourMode::ansi16,
                  Charset::utf8, 10, false, 0},
         }) {
        const auto options =
            host::terminal_options(c.colors, c.no_color, c.colorterm, c.term, c.escdelay,
                                   c.ssh_connection, c.ssh_tty, c.codeset, c.charset);
        SCOPED_TRACE(testing::Message() << (c.colors ? c.colors : "-") << " " << c.codeset << " "
                                        << (c.charset ? c.charset : "-"));
        EXPECT_EQ(options.render.colours, c.mode);
        EXPECT_EQ(options.render.charset, c.chosen);
        EXPECT_EQ(options.escape_delay_ms, c.delay);
        EXPECT_EQ(options.locale_input, c.locale_input);
        ASSERT_EQ(options.warnings.size(), c.warnings);
    }
    const auto named = host::terminal_options("88", nullptr, nullptr, "xterm", nullptr, nullptr,
                                              nullptr, "UTF-8", "latin1");
    ASSERT_EQ(named.warnings.size(), 2u);
    EXPECT_EQ(named.warnings[0],
              "FENEDIT_COLORS=88 is not one of truecolor, 24bit, 256, 16, mono; the terminal's "
              "colours are used");
    EXPECT_EQ(named.warnings[1],
              "FENEDIT_CHARSET=latin1 is not one of utf8, ascii; the locale's is used");
    EXPECT_TRUE(named.kitty_keys);
    EXPECT_TRUE(named.ask_terminal);
    // Every value that is not taken is named with what is used in its place.
    for (const auto& [escdelay, over_ssh, said] : {
             std::tuple{"abc", "",
                        "ESCDELAY=abc is not a number of milliseconds from 0 to 10000; "
                        "40 is used"},
             std::tuple{"-5", "",
                        "ESCDELAY=-5 is not a number of milliseconds from 0 to 10000; "
                        "40 is used"},
             std::tuple{"12ms", "192.0.2.7 1 192.0.2.1 22",
                        "ESCDELAY=12ms is not a number of milliseconds from 0 to 10000; 100 is "
                        "used"},
         }) {
        const auto chosen = host::terminal_options(nullptr, nullptr, nullptr, "xterm", escdelay,
                                                   over_ssh, nullptr, "UTF-8", nullptr, nullptr);
        ASSERT_EQ(chosen.warnings.size(), 1u) << escdelay;
        EXPECT_EQ(chosen.warnings[0], said);
    }
    for (const auto& [mouse, warned] :
         {std::pair{"0", false}, {"1", false}, {"", false}, {"2", true}, {"off", true}}) {
        const auto chosen =
            host::terminal_options(nullptr, nullptr, nullptr, "xterm", nullptr, nullptr, nullptr,
                                   "UTF-8", nullptr, nullptr, mouse);
        ASSERT_EQ(chosen.warnings.size(), warned ? 1u : 0u) << mouse;
        if (warned) {
            EXPECT_EQ(chosen.warnings[0],
                      "FENEDIT_MOUSE=" + std::string(mouse) + " is not 0 or 1; the mouse is used");
        }
    }
    for (const auto& [keys, kitty, warned] :
         {std::tuple{"legacy", false, false}, std::tuple{"LEGACY", false, false},
          std::tuple{"", true, false}, std::tuple{"csi-u", true, true}}) {
        const auto chosen = host::terminal_options(nullptr, nullptr, nullptr, "xterm", nullptr,
                                                   nullptr, nullptr, "UTF-8", nullptr, keys);
        EXPECT_EQ(chosen.kitty_keys, kitty) << keys;
        ASSERT_EQ(chosen.warnings.size(), warned ? 1u : 0u) << keys;
        if (warned) {
            EXPECT_EQ(chosen.warnings[0],
                      "FENEDIT_KEYS=csi-u is not legacy; the terminal's keyboard protocol is used");
        }
    }
}

host::TextScreen sample_screen() {
    host::TextScreen screen;
    for (host::Cell& cell : screen.cells) cell = {' ', 0x17};
    for (int column = 0; column < 9; ++column) screen.at(5, 10 + column) = {'A', 0x5E};
    screen.cursor.visible = false;
    return screen;
}

// The screen from its row `top_row` on, at the terminal's top-left.
void expect_screen(const test::TerminalModel& terminal, const host::TextScreen& screen,
                   int top_row = 0) {
    for (int row = top_row; row < host::screen_rows; ++row) {
        for (int column = 0; column < host::screen_columns; ++column) {
            ASSERT_EQ(terminal.at(row - top_row, column).glyph,
                      test::glyph_of(static_cast<char32_t>(screen.at(row, column).character)))
                << row << "," << column;
        }
    }
}

class TerminalBackendTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(host::tty_start(pty.terminal(), pty.terminal()));
        host::tty_take_signals();
        // The enter bytes, which would come with the first frame: the frames alone are tested.
        ASSERT_TRUE(host::tty_write(""));
        pty.output();
    }
    void TearDown() override { host::tty_restore(); }

    host::TerminalOptions options() const {
        host::TerminalOptions o;
        o.render.colours = ColourMode::ansi16;
        return o;
    }

    std::vector<std::uint8_t> read_codes(host::TerminalBackend& backend, std::size_t count) {
        std::vector<std::uint8_t> codes;
        while (codes.size() < count) codes.push_back(backend.read_code());
        return codes;
    }

    test::PtyPair pty;
};

TEST_F(TerminalBackendTest, KeysAsConsoleCodes) {
    host::TerminalBackend backend(pty.terminal(), options());
    pty.type("\x1b[A\xc3\xa9\r\x1b[15;5~x\x1b[Zq\x03");
    EXPECT_EQ(read_codes(backend, 9),
              (std::vector<std::uint8_t>{0, 0x48, 0x82, 0x0D, 0, 0x3F, 'x', 'q', 0x03}));
    pty.type("\x1b");  // alone: comes once the wait for more runs out
    EXPECT_EQ(backend.read_code(), 0x1B);
}

// Keys already waiting are read in pieces of 256 bytes. A piece that ends inside a key, just
// after its ESC or a byte later, still gives the whole key, however long the program was busy
// before it read on: bytes that were waiting came together.
TEST_F(TerminalBackendTest, AKeySplitBetweenPiecesOfWaitingBytesIsOneKey) {
    host::TerminalOptions quick = options();
    quick.escape_delay_ms = 5;
    host::TerminalBackend backend(pty.terminal(), quick);
    struct Case {
        std::string key;
        std::vector<std::uint8_t> codes;
    };
    for (const auto& [key, codes] : {
             Case{"\x1b[A", {0, 0x48}},
             Case{"\x1bOB", {0, 0x50}},
             Case{"\x1b[21~", {0, 0x44}},
         }) {
        for (const std::size_t split : {1u, 2u}) {
            SCOPED_TRACE(testing::Message() << key.substr(1) << " split after " << split);
            const std::size_t before = 256 - split;
            const std::string burst = std::string(before, 'x') + key + "y";
            pty.type(burst);
            while (pty.unread_input() < static_cast<int>(burst.size())) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_EQ(read_codes(backend, before), std::vector<std::uint8_t>(before, 'x'));
            // the program busy for longer than a key's bytes may take to come
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::vector<std::uint8_t> expected = codes;
            expected.push_back('y');
            EXPECT_EQ(read_codes(backend, expected.size()), expected);
        }
    }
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
    EXPECT_EQ(frame, "\x1b[8;4HZ");  // in the colour the first frame left
    terminal.feed(frame);
    expect_screen(terminal, screen);
}

// Fails as many writes as it is told to, after sending the first half of their bytes when
// `short_writes`; then writes as the terminal does.
int failing_writes = 0;
bool short_writes = false;
bool flaky_write(std::string_view bytes, std::string_view then) {
    if (failing_writes == 0) return host::tty_write(bytes, then);
    --failing_writes;
    const std::string all = std::string(bytes) + std::string(then);
    if (short_writes) host::tty_write(std::string_view(all).substr(0, all.size() / 2));
    return false;
}

TEST_F(TerminalBackendTest, AfterAFailedOrShortWriteTheNextFrameSendsEveryCell) {
    for (const bool short_write : {false, true}) {
        SCOPED_TRACE(short_write ? "short write" : "failed write");
        host::TerminalBackend backend(pty.terminal(), options(), flaky_write);
        host::TextScreen screen = sample_screen();
        backend.present(screen);
        pty.output();
        screen.at(7, 3) = {'Z', 0x17};
        failing_writes = 1;
        short_writes = short_write;
        backend.present(screen);
        pty.output();
        // The same screen again: nothing changed since, yet the terminal may lack any of it.
        backend.present(screen);
        const std::string frame = pty.output();
        EXPECT_TRUE(frame.starts_with("\x1b[?25l\x1b[0;30;40m\x1b[2J")) << frame;
        test::TerminalModel terminal(25, 80);
        terminal.feed(frame);
        expect_screen(terminal, screen);
        backend.present(screen);
        EXPECT_EQ(pty.output(), "");
    }
}

// Ctrl+L's repaint: the next frame clears and sends every cell, though none changed.
TEST_F(TerminalBackendTest, ARepaintSendsEveryCellAgain) {
    host::TerminalBackend backend(pty.terminal(), options());
    const host::TextScreen screen = sample_screen();
    backend.present(screen);
    pty.output();
    backend.repaint();
    backend.present(screen);
    const std::string frame = pty.output();
    EXPECT_TRUE(frame.starts_with("\x1b[?25l\x1b[0;30;40m\x1b[2J")) << frame;
    test::TerminalModel terminal(25, 80);
    terminal.feed("\x1b[3;5Hgarbage over the screen");
    terminal.feed(frame);
    expect_screen(terminal, screen);
    backend.present(screen);
    EXPECT_EQ(pty.output(), "");
}

// At 24 rows the top row is left out; a resize to 25 and back draws everything again.
TEST_F(TerminalBackendTest, TwentyFourRowsLeaveOutTheTopRow) {
    pty.resize(24, 80);
    host::TerminalBackend backend(pty.terminal(), options());
    host::TextScreen screen = sample_screen();
    for (int column = 0; column < host::screen_columns; ++column) screen.at(0, column) = {'=', 1};
    screen.at(24, 0) = {'P', 0x07};
    backend.present(screen);
    test::TerminalModel short_terminal(24, 80);
    short_terminal.feed(pty.output());
    expect_screen(short_terminal, screen, 1);

    for (const int rows : {25, 24}) {
        pty.resize(rows, 80);
        pty.type("k");
        ::raise(SIGWINCH);
        EXPECT_EQ(backend.read_code(), 'k');
        test::TerminalModel terminal(rows, 80);
        terminal.feed(pty.output());
        expect_screen(terminal, screen, rows == 24 ? 1 : 0);
    }
}

TEST_F(TerminalBackendTest, AResizeSendsEveryCellAgain) {
    host::TerminalBackend backend(pty.terminal(), options());
    const host::TextScreen screen = sample_screen();
    backend.present(screen);
    pty.output();
    pty.resize(30, 100);
    pty.type("k");
    ::raise(SIGWINCH);
    EXPECT_EQ(backend.read_code(), 'k');
    test::TerminalModel terminal(30, 100);
    terminal.feed(pty.output());
    expect_screen(terminal, screen);
    EXPECT_EQ(terminal.at(29, 99).pen.bg, (test::TermColour{test::TermColour::indexed, 0}));
}

// Keys typed while the terminal is too small go nowhere; the screen comes back as it was.
TEST_F(TerminalBackendTest, TooSmallIgnoresKeysUntilLargeEnough) {
    pty.resize(20, 70);
    host::TerminalBackend backend(pty.terminal(), options());
    const host::TextScreen screen = sample_screen();
    backend.present(screen);
    EXPECT_NE(pty.output().find("fenedit needs 80 x 24; Esc quits"), std::string::npos);
    pty.type("a");
    // The pty hands typed bytes on asynchronously: until "a" is queued, an empty queue would
    // not mean that the backend took it.
    while (pty.unread_input() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread grow([this] {
        // once the backend has taken the "a", the terminal grows
        while (pty.unread_input() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pty.resize(25, 80);
        ::raise(SIGWINCH);
        pty.type("b");
    });
    EXPECT_EQ(backend.read_code(), 'b');
    grow.join();
    test::TerminalModel terminal(25, 80);
    terminal.feed(pty.output());
    expect_screen(terminal, screen);
}

// The backend asks the terminal at start and after a read that ends inside a key; a lone Esc
// then comes with the answer, long before the wait (here 3 s) would run out, and the rest of a
// key that comes before the answer is read with its ESC.
TEST_F(TerminalBackendTest, ALoneEscComesWithTheTerminalsAnswer) {
    host::TerminalOptions asking = options();
    asking.ask_terminal = true;
    asking.escape_delay_ms = 3000;
    host::TerminalBackend backend(pty.terminal(), asking);
    EXPECT_EQ(pty.output(), "\x1b[c");
    pty.type("\x1b[?1;2c");  // the first answer: this terminal answers
    struct Case {
        std::string before_answer;
        std::vector<std::uint8_t> codes;
    };
    for (const auto& [before_answer, codes] : {
             Case{"", {0x1B}}, Case{"[C", {0, 0x4D}},
             Case{"O", {}},  // broken off by the answer: dropped whole, no Esc
         }) {
        SCOPED_TRACE(testing::PrintToString(before_answer));
        const std::int64_t start = backend.now_ms();
        pty.type("\x1b");
        const std::string answered = before_answer + "\x1b[?1;2c" + "z";
        std::thread terminal([this, &answered] {
            const std::string asked = pty.output();
            EXPECT_EQ(asked, "\x1b[c");
            pty.type(answered);
        });
        std::vector<std::uint8_t> expected = codes;
        expected.push_back('z');
        EXPECT_EQ(read_codes(backend, expected.size()), expected);
        terminal.join();
        EXPECT_LT(backend.now_ms() - start, 1500);
    }
}

// The keyboard protocol is asked for at start and pushed only when the terminal reports it;
// every way out pops it before the leave bytes, and setting up again pushes it again.
// The run's end waits for an answer still owed by a terminal that answers, so that it does
// not reach the shell; one that has not answered once is waited for no longer than an Esc.
TEST_F(TerminalBackendTest, TheEndTakesTheAnswersStillOwed) {
    host::TerminalOptions asking = options();
    asking.ask_terminal = true;
    {
        host::TerminalBackend silent(pty.terminal(), asking);
        EXPECT_EQ(pty.output(), "\x1b[c");
        const std::int64_t start = silent.now_ms();
        silent.take_owed_answers();
        EXPECT_LT(silent.now_ms() - start, 400);
    }
    host::TerminalBackend backend(pty.terminal(), asking);
    EXPECT_EQ(pty.output(), "\x1b[c");
    // Answered, then an Up whose ESC asks again, and whose rest comes before the answer.
    pty.type("\x1b[?1;2c\x1b");
    std::thread rest_of_key([this] {
        EXPECT_EQ(pty.output(), "\x1b[c");
        pty.type("[A");
    });
    EXPECT_EQ(read_codes(backend, 2), (std::vector<std::uint8_t>{0, 0x48}));
    rest_of_key.join();
    std::thread slow_terminal([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pty.type("\x1b[?1;");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pty.type("2c");
    });
    backend.take_owed_answers();
    slow_terminal.join();
    EXPECT_EQ(pty.unread_input(), 0);
}

int writes = 0;
bool counted_write(std::string_view bytes, std::string_view then) {
    ++writes;
    return host::tty_write(bytes, then);
}

// At the start the enter bytes wait for the first frame, and the questions wait with them:
// nothing is written before that frame, then all of it in one write. The answer to the
// question sent this way still makes a lone Esc come at once.
TEST_F(TerminalBackendTest, TheQuestionsGoOutWithTheFirstFrame) {
    host::tty_restore();
    pty.output();
    ASSERT_TRUE(host::tty_start(pty.terminal(), pty.terminal()));
    host::TerminalOptions asking = options();
    asking.ask_terminal = true;
    asking.kitty_keys = true;
    asking.mouse = true;
    asking.escape_delay_ms = 3000;
    writes = 0;
    host::TerminalBackend backend(pty.terminal(), asking, counted_write);
    EXPECT_EQ(writes, 0);
    const host::TextScreen screen = sample_screen();
    backend.present(screen);
    EXPECT_EQ(writes, 1);
    const std::string frame = pty.output();
    const std::string start =
        std::string(host::tty_enter_bytes) + "\x1b[?1000h\x1b[?1006h" + "\x1b[?u\x1b[c";
    ASSERT_TRUE(frame.starts_with(start)) << testing::PrintToString(frame.substr(0, 80));
    test::TerminalModel terminal(25, 80);
    terminal.feed(frame.substr(start.size()));
    expect_screen(terminal, screen);

    pty.type("\x1b[?1;2c");  // this terminal answers
    const std::int64_t typed = backend.now_ms();
    pty.type("\x1b");
    std::thread answer([this] {
        EXPECT_EQ(pty.output(), "\x1b[c");
        pty.type("\x1b[?1;2c");
    });
    EXPECT_EQ(backend.read_code(), 0x1B);
    answer.join();
    EXPECT_LT(backend.now_ms() - typed, 1500);
}

// A terminal that reports synchronized output gets each big frame between CSI ? 2026 h and l,
// so that it shows at once; small frames, and every frame of a terminal that does not report
// the mode or of FENEDIT_SYNC=0, go as they are.
TEST_F(TerminalBackendTest, BigFramesGoWholeWhereTheTerminalHasSynchronizedOutput) {
    constexpr std::string_view begin = "\x1b[?2026h", end = "\x1b[?2026l";
    struct Case {
        bool wanted;
        const char* answers;
        bool synchronized;
    };
    for (const auto& [wanted, answers, synchronized] : {
             Case{true, "\x1b[?2026;2$y\x1b[?1;2c", true},
             Case{true, "\x1b[?2026;0$y\x1b[?1;2c", false},
             Case{true, "\x1b[?1;2c", false},  // the question not understood
             Case{false, "\x1b[?1;2c", false},
         }) {
        SCOPED_TRACE(answers);
        host::TerminalOptions asking = options();
        asking.ask_terminal = true;
        asking.synchronized_frames = wanted;
        host::TerminalBackend backend(pty.terminal(), asking);
        EXPECT_EQ(pty.output(), wanted ? "\x1b[?2026$p\x1b[c" : "\x1b[c");
        pty.type(std::string(answers) + "q");
        EXPECT_EQ(backend.read_code(), 'q');  // the answers are no keys

        host::TextScreen screen = sample_screen();
        backend.present(screen);  // the whole screen, far above 1 KiB
        const std::string first = pty.output();
        EXPECT_EQ(first.starts_with(begin) && first.ends_with(end), synchronized);
        test::TerminalModel terminal(25, 80);
        terminal.feed(first);
        expect_screen(terminal, screen);

        screen.at(5, 10).character = 'B';  // a few bytes
        backend.present(screen);
        EXPECT_EQ(pty.output().find(begin), std::string::npos);
        host::tty_restore();
        ASSERT_TRUE(host::tty_start(pty.terminal(), pty.terminal()));
        ASSERT_TRUE(host::tty_write(""));  // the enter bytes, as in SetUp
        pty.output();
    }
}

TEST(TerminalOptions, FenEditSyncZeroTurnsSynchronizedFramesOff) {
    for (const auto& [value, on] : {std::pair<std::optional<std::string>, bool>{std::nullopt, true},
                                    {"1", true},
                                    {"0", false}}) {
        const test::ScopedEnv sync("FENEDIT_SYNC", value);
        EXPECT_EQ(host::terminal_options_from_environment().synchronized_frames, on)
            << value.value_or("unset");
    }
}

TEST_F(TerminalBackendTest, TheKeyboardProtocolIsPushedOnlyWhenReported) {
    host::TerminalOptions asking = options();
    asking.ask_terminal = true;
    asking.kitty_keys = true;
    for (const bool reported : {true, false}) {
        SCOPED_TRACE(reported ? "reported" : "not reported");
        host::TerminalBackend backend(pty.terminal(), asking);
        EXPECT_EQ(pty.output(), "\x1b[?u\x1b[c");
        pty.type(std::string(reported ? "\x1b[?0u" : "") + "\x1b[?1;2c");
        pty.type("\x1b[P");  // F1 with the protocol, the SCO console's F4 without
        EXPECT_EQ(read_codes(backend, 2),
                  (std::vector<std::uint8_t>{0, std::uint8_t(reported ? 0x3B : 0x3E)}));
        EXPECT_EQ(pty.output(), reported ? "\x1b[>1u" : "");
        host::tty_restore();
        const std::string leave = pty.output();
        EXPECT_EQ(leave, (reported ? "\x1b[<u" : "") + std::string(host::tty_leave_bytes));
        ASSERT_TRUE(host::tty_resume());
        ASSERT_TRUE(host::tty_write("frame"));  // the enter bytes, pushed again, then the frame
        EXPECT_EQ(pty.output(),
                  std::string(host::tty_enter_bytes) + (reported ? "\x1b[>1u" : "") + "frame");
        host::tty_restore();
        ASSERT_TRUE(host::tty_start(pty.terminal(), pty.terminal()));
        ASSERT_TRUE(host::tty_write(""));  // the enter bytes, as in SetUp
        pty.output();
    }
    // FENEDIT_KEYS=legacy: not even asked.
    asking.kitty_keys = false;
    host::TerminalBackend legacy(pty.terminal(), asking);
    EXPECT_EQ(pty.output(), "\x1b[c");
}

// A click or the wheel is key_mouse, in order with the keys, with its cell on the 80 x 25
// screen: at 24 rows the terminal's first row is the screen's second. A click beside the
// screen is nothing. The mouse reports are turned on only when wanted, and again on resume.
TEST_F(TerminalBackendTest, MouseReportsAsKeyMouseWithTheScreensCell) {
    using host::MouseAction;
    using host::MouseEvent;
    host::TerminalOptions with_mouse = options();
    with_mouse.mouse = true;
    struct Case {
        int rows;
        std::string bytes;
        std::vector<MouseEvent> events;
    };
    for (const auto& [rows, bytes, events] : {
             Case{25, "\x1b[<0;10;5M", {{MouseAction::click, 4, 9}}},
             Case{24, "\x1b[<0;10;5M", {{MouseAction::click, 5, 9}}},
             Case{25,
                  "\x1b[<0;80;25M\x1b[<65;1;1M",
                  {{MouseAction::click, 24, 79}, {MouseAction::wheel_down, 0, 0}}},
             Case{30,
                  "\x1b[<0;81;5M\x1b[<0;5;26M\x1b[<0;300;300M\x1b[<64;2;3M",
                  {{MouseAction::wheel_up, 2, 1}}},
         }) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        pty.resize(rows, 100);
        host::TerminalBackend backend(pty.terminal(), with_mouse);
        pty.type(bytes + "z");
        for (const MouseEvent& event : events) {
            EXPECT_EQ(read_codes(backend, 2), (std::vector<std::uint8_t>{0, 0xFE}));
            EXPECT_EQ(host::mouse_event(), event);
        }
        EXPECT_EQ(backend.read_code(), 'z');
    }
    ASSERT_TRUE(host::tty_write("frame"));
    EXPECT_EQ(pty.output(), "\x1b[?1000h\x1b[?1006hframe");
    host::tty_restore();
    EXPECT_TRUE(pty.output().starts_with("\x1b[?1006l\x1b[?1000l"));
    ASSERT_TRUE(host::tty_resume());
    ASSERT_TRUE(host::tty_write("frame"));
    EXPECT_EQ(pty.output(), std::string(host::tty_enter_bytes) + "\x1b[?1000h\x1b[?1006hframe");
    host::tty_restore();
    ASSERT_TRUE(host::tty_start(pty.terminal(), pty.terminal()));
    pty.output();
    host::TerminalBackend without(pty.terminal(), options());
    EXPECT_EQ(pty.output(), "");
}

// The too-small line's way out: Esc or Ctrl+C ends the run with status 0, the terminal given
// back; other keys, an Esc after it is large enough again, go to the program. In a child process,
// since the way out ends it.
TEST_F(TerminalBackendTest, EscOrCtrlCOnTheTooSmallLineEndsTheRun) {
    termios before{};
    host::tty_restore();
    ASSERT_EQ(::tcgetattr(pty.terminal(), &before), 0);
    for (const char* typed : {"x\x1b", "\x03"}) {
        pty.resize(24, 79);
        pty.output();
        const pid_t child =
            test::fork_backend_child(pty, options(), [](host::TerminalBackend& backend) {
                backend.present(sample_screen());
                backend.read_code();
                return 3;
            });
        ASSERT_GE(child, 0);
        std::string shown;
        while (shown.find("Esc quits") == std::string::npos) shown += pty.output();
        pty.type(typed);
        const std::optional<int> status = test::child_exit_status(child, std::chrono::seconds(30));
        EXPECT_EQ(status, 0) << typed;
        EXPECT_TRUE(pty.output().ends_with(host::tty_leave_bytes)) << typed;
        termios after{};
        ASSERT_EQ(::tcgetattr(pty.terminal(), &after), 0);
        EXPECT_EQ(after.c_lflag, before.c_lflag) << typed;
    }
    pty.resize(24, 80);
    ASSERT_TRUE(host::tty_start(pty.terminal(), pty.terminal()));
    host::TerminalBackend backend(pty.terminal(), options());
    backend.present(sample_screen());
    pty.type("\x1b");
    EXPECT_EQ(backend.read_code(), 0x1B);  // the screen is shown: Esc is the program's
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
    host::tty_restore();
    ASSERT_EQ(::tcgetattr(pty.terminal(), &before), 0);
    pty.output();
    for (const int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        const pid_t child =
            test::fork_backend_child(pty, options(), [=](host::TerminalBackend& backend) {
                backend.present(sample_screen());
                ::raise(signal_number);
                backend.read_code();
                return 2;
            });
        ASSERT_GE(child, 0);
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

// Stopped by SIGTSTP from elsewhere, or by Ctrl+Z typed (raw mode makes it a key, which no
// screen sees).
enum class Stop { signal, ctrl_z };

// Forks a child that stops the way asked, then ends with the next key's code; the terminal
// given back first. In a group of its own, so that the stop is not discarded, or `alone` in a
// session of its own, where nobody can continue it.
pid_t fork_stopping_child(test::PtyPair& pty, Stop how, const host::TerminalOptions& options,
                          bool alone) {
    host::tty_restore();
    pty.output();
    return test::fork_backend_child(
        pty, options,
        [&pty, how](host::TerminalBackend& backend) {
            backend.present(sample_screen());
            if (how == Stop::signal) {
                ::raise(SIGTSTP);
            } else {
                pty.type("\x1a");
            }
            const std::uint8_t code = backend.read_code();
            host::tty_restore();  // _exit runs no exit handler
            return int{code};
        },
        [alone] {
            if (alone) {
                ::setsid();
            } else {
                ::setpgid(0, 0);
            }
        });
}

TEST_F(TerminalBackendTest, StopGivesTheTerminalBackAndContinueDrawsEverything) {
    for (const Stop how : {Stop::signal, Stop::ctrl_z}) {
        SCOPED_TRACE(how == Stop::signal ? "SIGTSTP" : "Ctrl+Z");
        const pid_t child = fork_stopping_child(pty, how, options(), false);
        ASSERT_GE(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
        ASSERT_TRUE(WIFSTOPPED(status));
        EXPECT_TRUE(pty.output().ends_with(host::tty_leave_bytes));
        termios stopped{};
        ASSERT_EQ(::tcgetattr(pty.terminal(), &stopped), 0);
        EXPECT_NE(stopped.c_lflag & ICANON, 0u);

        ::kill(child, SIGCONT);
        std::string resumed;
        while (resumed.find("\x1b[2J") == std::string::npos) resumed += pty.output();
        resumed += pty.output();
        pty.type("q");  // only now: typed while stopped, it would have been echoed
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 'q');
        EXPECT_TRUE(resumed.starts_with(host::tty_enter_bytes));
        test::TerminalModel terminal(25, 80);
        terminal.feed(resumed.substr(host::tty_enter_bytes.size()));
        expect_screen(terminal, sample_screen());
        ASSERT_TRUE(host::tty_start(pty.terminal(), pty.terminal()));
    }
}

// A terminal that takes no output (XOFF, a stalled link) cannot hold the run when a signal
// ends it; the modes are given back all the same.
TEST_F(TerminalBackendTest, AnEndingSignalEndsTheRunWhileTheTerminalTakesNothing) {
    termios before{};
    host::tty_restore();
    ASSERT_EQ(::tcgetattr(pty.terminal(), &before), 0);
    pty.output();
    const int terminal = pty.terminal();
    const pid_t child =
        test::fork_backend_child(pty, options(), [terminal](host::TerminalBackend& backend) {
            ::tcflow(terminal, TCOOFF);  // as an XOFF does
            // SIGTERM a moment later, while the frame waits for the terminal
            sigevent event{};
            event.sigev_notify = SIGEV_SIGNAL;
            event.sigev_signo = SIGTERM;
            timer_t timer{};
            if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) return 1;
            const itimerspec soon{{0, 0}, {0, 100'000'000}};
            if (::timer_settime(timer, 0, &soon, nullptr) != 0) return 1;
            backend.present(sample_screen());
            backend.read_code();
            return 3;
        });
    ASSERT_GE(child, 0);
    const std::optional<int> status = test::child_exit_status(child, std::chrono::seconds(30));
    ::tcflow(pty.terminal(), TCOON);
    EXPECT_EQ(status, 128 + SIGTERM);
    termios after{};
    ASSERT_EQ(::tcgetattr(pty.terminal(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    ASSERT_TRUE(host::tty_start(pty.terminal(), pty.terminal()));
}

// From here on every poll() of this process fails with ENOMEM, as when the kernel is short of
// memory: a seccomp filter on the system calls behind it.
bool make_poll_fail() {
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef __NR_poll
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_poll, 2, 0),
#endif
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ppoll, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOMEM),
    };
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// poll() failing for good ends the run with a message, after the terminal is given back,
// instead of trying again and again.
TEST_F(TerminalBackendTest, AWaitThatFailsEndsTheRunWithAMessage) {
    termios before{};
    host::tty_restore();
    ASSERT_EQ(::tcgetattr(pty.terminal(), &before), 0);
    pty.output();
    int errors[2];
    ASSERT_EQ(::pipe(errors), 0);
    const int error_end = errors[1];
    const pid_t child = test::fork_backend_child(
        pty, options(),
        [](host::TerminalBackend& backend) {
            backend.present(sample_screen());
            if (!make_poll_fail()) {
                host::tty_restore();
                return 4;
            }
            backend.read_code();
            return 3;
        },
        [error_end] { ::dup2(error_end, STDERR_FILENO); });
    ASSERT_GE(child, 0);
    ::close(errors[1]);
    const std::optional<int> status = test::child_exit_status(child, std::chrono::seconds(30));
    std::string message;
    char buffer[256];
    for (ssize_t count; (count = ::read(errors[0], buffer, sizeof buffer)) > 0;) {
        message.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(errors[0]);
    if (status == 4) {
        ASSERT_TRUE(host::tty_start(pty.terminal(), pty.terminal()));
        GTEST_SKIP() << "skipped: this system allows no seccomp filter to make poll() fail";
    }
    EXPECT_EQ(status, 2) << message;
    EXPECT_TRUE(message.starts_with("fenedit: cannot wait for keys: ")) << message;
    EXPECT_TRUE(pty.output().ends_with(host::tty_leave_bytes));
    termios after{};
    ASSERT_EQ(::tcgetattr(pty.terminal(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    ASSERT_TRUE(host::tty_start(pty.terminal(), pty.terminal()));
}

// With nobody to continue it (a session of its own here; a session leader or an orphaned
// process group in a user's run), the kernel discards the stop and no SIGCONT follows: the
// terminal is set up again at once and every cell sent.
// Ctrl+Z is then ignored: the key after it is the next one read.
TEST_F(TerminalBackendTest, AStopThatIsDiscardedSetsTheTerminalUpAgainAtOnce) {
    for (const Stop how : {Stop::signal, Stop::ctrl_z}) {
        SCOPED_TRACE(how == Stop::signal ? "SIGTSTP" : "Ctrl+Z");
        const pid_t child = fork_stopping_child(pty, how, options(), true);
        ASSERT_GE(child, 0);
        std::string written;
        std::size_t resumed_at = std::string::npos;
        for (int tries = 0; tries < 200; ++tries) {
            written += pty.output();
            const std::size_t left = written.find(host::tty_leave_bytes);
            if (left != std::string::npos) {
                resumed_at = left + host::tty_leave_bytes.size();
                if (written.find("\x1b[2J", resumed_at) != std::string::npos) break;
            }
        }
        written += pty.output();
        termios modes{};
        ASSERT_EQ(::tcgetattr(pty.terminal(), &modes), 0);
        EXPECT_EQ(modes.c_lflag & (ICANON | ECHO), 0u);
        pty.type("q");
        EXPECT_EQ(test::child_exit_status(child, std::chrono::seconds(30)), 'q');
        ASSERT_NE(resumed_at, std::string::npos);
        const std::string resumed = written.substr(resumed_at);
        EXPECT_TRUE(resumed.starts_with(host::tty_enter_bytes));
        test::TerminalModel terminal(25, 80);
        terminal.feed(resumed.substr(host::tty_enter_bytes.size()));
        expect_screen(terminal, sample_screen());
        ASSERT_TRUE(host::tty_start(pty.terminal(), pty.terminal()));
    }
}

}  // namespace
