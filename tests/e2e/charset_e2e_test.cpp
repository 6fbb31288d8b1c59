// The bytes fenedit sends in a locale whose character set is not UTF-8: Latin-1 and KOI8-R,
// made for the test with localedef in a private LOCPATH. Each glyph the set has is written in
// it, box lines through the VT100 line-drawing set, and typed bytes are read in it: through the
// C library's conversions, which a statically linked fenedit must still have.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/fenedit_e2e.h"
#include "support/locales.h"
#include "support/pty_pair.h"

namespace e2e {
namespace {

// Whether `glyph` is sent as a character of the line-drawing set: after ESC ( 0 and before
// the next ESC ( B, outside every other escape sequence.
bool sent_in_line_drawing(const std::string& bytes, char glyph) {
    bool line_drawing = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\x1b' || i + 1 == bytes.size()) {
            if (line_drawing && bytes[i] == glyph) return true;
            continue;
        }
        if (bytes[i + 1] == '(' && i + 2 < bytes.size()) {
            line_drawing = bytes[i + 2] == '0';
            i += 2;
        } else if (bytes[i + 1] == '[') {
            for (i += 2; i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7E); ++i) {
            }
        } else {
            ++i;
        }
    }
    return false;
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class Charset : public InTmux {
  protected:
    void SetUp() override {
        InTmux::SetUp();
        if (HasFatalFailure()) return;
        std::string problem;
        locale_dir = test::locale_path("ISO-8859-1", problem);
        if (locale_dir.empty()) GTEST_SKIP() << "cannot make a Latin-1 locale: " << problem;
    }

    // fenedit in the pane once the pane's output is recorded into `sent`: the shell waits for
    // a line before it starts fenedit.
    SessionOptions latin1_fenedit(const fs::path& dir, const fs::path& sent) {
        SessionOptions options =
            session_options({"sh", "-c", "read line; exec \"$0\"", fenedit_binary}, dir);
        options.environment = {"LOCPATH=" + locale_dir, "LANG=en_US.ISO-8859-1"};
        recording = "cat > '" + sent.string() + "'";
        return options;
    }

    std::string locale_dir;
    std::string recording;
};

TEST_F(Charset, Latin1GetsItsOwnGlyphsAndLineDrawing) {
    SampleSaves saves;
    test::TempDir out;
    const fs::path sent = out.path / "sent";
    TmuxSession session(latin1_fenedit(saves.path(), sent));
    session.tmux({"pipe-pane", "-O", "-t", "e2e", recording});
    session.send_keys({"Enter"});
    // tmux draws the line-drawing set as box lines. It takes UTF-8 only and drops what follows
    // a Latin-1 byte on its row (the dots; the "«" of a cut title), so only cells before any
    // are compared.
    std::vector<Span> rows_without_dots = {{8, 4, "┌", 0x71},
                                           {12, 4, "└──────────────────────────────┘", 0x71},
                                           {15, 37, "└──────────────────────────────────┘", 0x17}};
    if (picker_top_border(saves.path()).text.find("«") == std::string::npos) {
        rows_without_dots.push_back({8, 37, "┌ ", 0x17});
        rows_without_dots.push_back({8, 60, "────────────┐", 0x17});
    }
    ASSERT_TRUE(wait_for_cells(session, rows_without_dots));
    ASSERT_TRUE(end_run_from_picker(session));

    // tmux hands the pane's output to the recorder on its own time: wait for the last bytes.
    std::string bytes = read_all(sent);
    for (const auto until = std::chrono::steady_clock::now() + 15s;
         bytes.find("\x1b[?1049l") == std::string::npos && std::chrono::steady_clock::now() < until;
         bytes = read_all(sent)) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_NE(bytes.find("\x1b[?1049l"), std::string::npos) << "the run's bytes were not recorded";
    // The key-help box's corner and rule: 'l' and 'q' for ┌ and ─ in the line-drawing set.
    EXPECT_TRUE(sent_in_line_drawing(bytes, 'l'));
    EXPECT_NE(bytes.find("qqqqqqqqqqqq"), std::string::npos);
    EXPECT_NE(bytes.find("\x1b(B"), std::string::npos);
    // The middle dot of the captions and the key-help box is Latin-1's.
    EXPECT_NE(bytes.find('\xb7'), std::string::npos);
    // No UTF-8: no box line, block or dot in it.
    EXPECT_EQ(bytes.find("\xe2\x94"), std::string::npos);
    EXPECT_EQ(bytes.find("\xe2\x96"), std::string::npos);
    EXPECT_EQ(bytes.find("\xc2\xb7"), std::string::npos);
}

// What fenedit wrote on `pty` until `text` came, or the time ran out.
std::string output_until(test::PtyPair& pty, std::string& sent, std::string_view text) {
    for (const auto until = std::chrono::steady_clock::now() + 10s;
         sent.find(text) == std::string::npos && std::chrono::steady_clock::now() < until;) {
        sent += pty.output();
    }
    return sent;
}

// KOI8-R has ═ at 0xA0 and its single box lines at 0x80 to 0x9F, where the ISO 8859 sets have
// controls: a save named "═.SAV" is listed with that byte, and the byte typed picks it.
TEST(CharsetKoi8R, NamesWrittenAndKeysReadInIt) {
    std::string problem;
    const std::string locale_dir = test::locale_path("KOI8-R", problem);
    if (locale_dir.empty()) GTEST_SKIP() << "cannot make a KOI8-R locale: " << problem;
    SampleSaves saves;
    const std::string save = saves.bytes("PARTY1.SAV");
    saves.write("\u2550.SAV", save);
    const std::string first_member = save.substr(411 + 19, save.find('\0', 411 + 19) - 430);
    ASSERT_FALSE(first_member.empty());

    test::PtyPair pty;
    const pid_t child = pty.fork_process();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setsid();
        ::ioctl(pty.terminal(), TIOCSCTTY, 0);
        for (const int fd : {0, 1, 2}) ::dup2(pty.terminal(), fd);
        if (::chdir(saves.path().c_str()) != 0) ::_exit(126);
        for (const char* name : {"LC_ALL", "LC_CTYPE", "FENEDIT_CHARSET", "FENEDIT_COLORS"}) {
            ::unsetenv(name);
        }
        ::setenv("LOCPATH", locale_dir.c_str(), 1);
        ::setenv("LANG", "en_US.KOI8-R", 1);
        ::setenv("TERM", "xterm", 1);
        ::execl(fenedit_binary.c_str(), fenedit_binary.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string sent;
    output_until(pty, sent, "\xa0.SAV");
    EXPECT_NE(sent.find("\xa0.SAV"), std::string::npos) << "the name is not in KOI8-R";
    EXPECT_EQ(sent.find("\xe2\x95\x90"), std::string::npos) << "UTF-8 in a KOI8-R locale";
    // Its single box lines are its own bytes 0x80 to 0x9F, not the line-drawing set's.
    EXPECT_NE(sent.find('\x80'), std::string::npos) << "no KOI8-R \u2500";
    EXPECT_EQ(sent.find("\x1b(0"), std::string::npos) << "line drawing where KOI8-R has the glyph";
    pty.type("\xa0");  // the bar to "═.SAV"
    std::this_thread::sleep_for(100ms);
    pty.type("\r");
    output_until(pty, sent, first_member);
    EXPECT_NE(sent.find(first_member), std::string::npos) << "the typed byte did not pick it";
    pty.type("\x1b");
    std::this_thread::sleep_for(200ms);
    pty.type("\x1b");
    std::this_thread::sleep_for(200ms);
    pty.type("x");
    EXPECT_EQ(test::child_exit_status(child, std::chrono::seconds(10)), 0);
}

}  // namespace
}  // namespace e2e
