// A terminal smaller than the screen: one line saying so, keys dropped but the way out, and the
// screen back as it was once the terminal is large enough again.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "e2e/fenedit_e2e.h"

namespace e2e {
namespace {

class TerminalSize : public InTmux {};

TEST_F(TerminalSize, TooSmallShowsOneLineDropsKeysAndGivesTheScreenBack) {
    SampleSaves saves;
    TmuxSession session(fenedit_in(saves.path()));
    ASSERT_TRUE(wait_for_cells(session, {picker_top_border(saves.path())}));
    const test::TerminalModel before = session.capture();

    session.resize(70, 20);
    const auto one_line = [](const test::TerminalModel& screen) {
        if (screen.row_text(0).find("too small") == std::string::npos) return false;
        for (int row = 1; row < screen.rows(); ++row) {
            if (screen.row_text(row) !=
                std::string(static_cast<std::size_t>(screen.columns()), ' '))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(session.wait_until(one_line)) << session.last_screen().text();
    EXPECT_NE(session.last_screen().row_text(0).find("needs 80 x 24; Esc quits"), std::string::npos)
        << session.last_screen().row_text(0);

    // Enter would open ../ if it were kept for later.
    session.send_keys({"Right", "Enter", "q", "F10"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let them arrive, not a check
    EXPECT_TRUE(one_line(session.capture()));

    session.resize(80, 25);
    ASSERT_TRUE(session.wait_until([&](const test::TerminalModel& screen) {
        return same_cells(screen, before);
    })) << screen_dump(session.last_screen());

    // Larger: the screen stays at the top-left and the rest is blank.
    session.resize(90, 30);
    ASSERT_TRUE(session.wait_until([&](const test::TerminalModel& screen) {
        for (int row = 0; row < 30; ++row) {
            for (int column = 0; column < 90; ++column) {
                const test::TermCell& cell = screen.at(row, column);
                if (row < 25 && column < 80) {
                    const test::TermCell& was = before.at(row, column);
                    if (cell.glyph != was.glyph || !shows_as(cell, pc_attribute(was))) {
                        return false;
                    }
                } else {
                    // capture-pane leaves out cells that were only cleared, so their colour
                    // shows as the default; any colour it does show must be black.
                    const auto background = pc_colour(cell.pen.bg);
                    const bool defaults = cell.pen.bg.kind == test::TermColour::unset;
                    if (cell.glyph != " " || (!defaults && background != 0)) return false;
                }
            }
        }
        return true;
    })) << screen_dump(session.last_screen());

    // Still the picker, and it takes keys again.
    session.send_keys({"Right"});
    ASSERT_TRUE(wait_for_cells(session, {{9, 8, "../       ", 0x70}, {9, 21, "OLD/      ", 0x5E}}));
}

// Esc and Ctrl+C on the too-small line end the run as Esc in the picker does, and give the
// terminal back; at 79 x 24, one column short.
TEST_F(TerminalSize, EscOrCtrlCOnTheTooSmallLineEndsTheRun) {
    for (const char* key : {"Escape", "C-c"}) {
        SCOPED_TRACE(key);
        SampleSaves saves;
        const auto files_before = saves.snapshot();
        SessionOptions options = fenedit_from_shell(saves.path());
        options.columns = 79;
        options.rows = 24;
        TmuxSession session(options);
        ASSERT_TRUE(
            session.wait_for_text("Terminal too small (79 x 24): fenedit needs 80 x 24; Esc quits"))
            << session.last_screen().text();
        session.send_keys({key});
        expect_terminal_given_back(session, 0);
        EXPECT_TRUE(same_files(saves.snapshot(), files_before));
    }
}

// The spans one row higher, as a terminal of 24 rows shows them.
std::vector<Span> one_row_up(std::vector<Span> spans) {
    for (Span& span : spans) --span.row;
    return spans;
}

// 80 x 24 shows the screen from its second row: the rule's row is left out. A resize to 25 rows
// and back draws it all again in its place.
TEST_F(TerminalSize, TwentyFourRowsShowTheScreenWithoutItsTopRow) {
    SampleSaves saves;
    SessionOptions options = fenedit_in(saves.path());
    options.rows = 24;
    TmuxSession session(options);
    std::vector<Span> picker = key_help_box();
    picker.push_back(picker_top_border(saves.path()));
    picker.push_back({9, 8, "../       ", 0x5E});
    picker.push_back({1, 0, "──────", 0x01});  // the logo's rows begin with the rule
    ASSERT_TRUE(wait_for_cells(session, one_row_up(picker)));
    EXPECT_EQ(session.last_screen().row_text(0).find("too small"), std::string::npos);

    std::string rule;
    for (int column = 0; column < 80; ++column) rule += "─";
    session.resize(80, 25);
    std::vector<Span> whole = picker;
    whole.push_back({0, 0, rule, 0x01});
    ASSERT_TRUE(wait_for_cells(session, whole));

    session.resize(80, 24);
    ASSERT_TRUE(wait_for_cells(session, one_row_up(picker)));
    // Keys still work, and the closing prompt stands on the bottom row.
    session.send_keys({"Right"});
    ASSERT_TRUE(wait_for_cells(session, one_row_up({{9, 8, "../       ", 0x70}})));
    session.send_keys({"Escape"});
    ASSERT_TRUE(session.wait_for_text("Hit a key to continue"));
    EXPECT_NE(session.last_screen().row_text(23).find("Hit a key to continue"), std::string::npos)
        << session.last_screen().text();
    session.send_keys({"x"});
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_status(), 0);
}

}  // namespace
}  // namespace e2e
