// FENEDIT_COLORS and FENEDIT_CHARSET with values fenedit does not know: each is named on
// standard error before the screen starts, and the run goes on with the terminal's choice.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "e2e/fenedit_e2e.h"

namespace e2e {
namespace {

class Environment : public InTmux {};

TEST_F(Environment, UnknownValuesAreNamedAndTheTerminalsChoiceIsUsed) {
    SampleSaves saves;
    test::TempDir out;
    const fs::path errors = out.path / "errors";
    SessionOptions options = session_options(
        {"sh", "-c", "exec \"$0\" 2>\"$1\"", fenedit_binary, errors.string()}, saves.path());
    options.environment = {"FENEDIT_COLORS=8bit", "FENEDIT_CHARSET=latin1"};
    TmuxSession session(options);
    std::vector<Span> screen = key_help_box();
    screen.push_back(picker_top_border(saves.path()));
    ASSERT_TRUE(wait_for_cells(session, screen));  // UTF-8 glyphs in their colours
    ASSERT_TRUE(end_run_from_picker(session));

    std::ifstream in(errors);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "fenedit: FENEDIT_COLORS=8bit is not one of truecolor, 24bit, 256, 16, mono; the "
              "terminal's colours are used\n"
              "fenedit: FENEDIT_CHARSET=latin1 is not one of utf8, ascii; the locale's is used\n");
}

}  // namespace
}  // namespace e2e
