// The bytes fenedit sends in a locale whose character set is not UTF-8: Latin-1, made for the
// test with localedef in a private LOCPATH. Each glyph Latin-1 has is written in it, box lines
// through the VT100 line-drawing set.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/fenedit_e2e.h"
#include "support/locales.h"

namespace e2e {
namespace {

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
    // The key-help box's corner and rule: ESC ( 0, then 'l' and 'q' for ┌ and ─.
    EXPECT_NE(bytes.find("\x1b(0l"), std::string::npos);
    EXPECT_NE(bytes.find("qqqqqqqqqqqq"), std::string::npos);
    EXPECT_NE(bytes.find("\x1b(B"), std::string::npos);
    // The middle dot of the captions and the key-help box is Latin-1's.
    EXPECT_NE(bytes.find('\xb7'), std::string::npos);
    // No UTF-8: no box line, block or dot in it.
    EXPECT_EQ(bytes.find("\xe2\x94"), std::string::npos);
    EXPECT_EQ(bytes.find("\xe2\x96"), std::string::npos);
    EXPECT_EQ(bytes.find("\xc2\xb7"), std::string::npos);
}

}  // namespace
}  // namespace e2e
