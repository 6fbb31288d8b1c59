// The fenedit binary from outside: its arguments, and refusing to run without a terminal.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "e2e/tmux_session.h"

namespace e2e {
namespace {

const std::string fenedit = FENEDIT_BINARY;

TEST(FeneditCommandLine, ArgumentsWithoutATerminal) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;  // expected in standard output, "" for none at all
        const char* err;  // likewise for standard error
    };
    for (const auto& [args, status, out, err] : {
             Case{{"--help"}, 0, "Usage: fenedit", ""},
             Case{{"--version"}, 0, "fenedit " FENEDIT_VERSION, ""},
             Case{{"--bogus"}, 2, "", "Usage: fenedit"},
             Case{{"extra"}, 2, "", "Usage: fenedit"},
             Case{{"--help", "--version"}, 2, "", "Usage: fenedit"},
             Case{{}, 2, "", "must be a terminal"},
         }) {
        std::vector<std::string> argv = {fenedit};
        argv.insert(argv.end(), args.begin(), args.end());
        const ProcessResult result = run_process(argv);
        const std::string label = args.empty() ? "(none)" : args[0];
        EXPECT_EQ(result.exit_status, status) << label;
        if (*out == '\0') {
            EXPECT_EQ(result.out, "") << label;
        }
        if (*err == '\0') {
            EXPECT_EQ(result.err, "") << label;
        }
        EXPECT_NE(result.out.find(out), std::string::npos) << label << ": " << result.out;
        EXPECT_NE(result.err.find(err), std::string::npos) << label << ": " << result.err;
    }
}

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One end a terminal, the other not: still refused, and said on standard error.
TEST(FeneditCommandLine, RefusesWhenOnlyOneOfInputAndOutputIsATerminal) {
    if (!tmux_available()) FAIL() << tmux_missing_message;
    struct Case {
        const char* redirect;
    };
    for (auto [redirect] : {Case{"> out.txt"}, Case{"< /dev/null"}}) {
        test::TempDir dir;
        const std::string script = "\"$1\" " + std::string(redirect) + " 2> err.txt";
        TmuxSession session(session_options({"sh", "-c", script, "sh", fenedit}, dir.path));
        ASSERT_TRUE(session.wait_for_exit()) << redirect;
        EXPECT_EQ(session.exit_status(), 2) << redirect;
        EXPECT_NE(file_text(dir.path / "err.txt").find("must be a terminal"), std::string::npos)
            << redirect;
    }
}

}  // namespace
}  // namespace e2e
