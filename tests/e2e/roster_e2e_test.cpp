// The party roster in the real terminal: the names as the file stores them, the bar within
// them, and a file the editor cannot use.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/fenedit_e2e.h"

namespace e2e {
namespace {

class Roster : public InTmux {};

const std::vector<std::string> party1_names = {"Aldric Fenwood", "Maren Tallowby",
                                               "Osric Blackthorn", "Ysolde Harrowgate"};

// The roster's lines with the bar on `slot`; lines the bar has been on are 0x70 over the bar's
// 25 cells, the others only under their name.
std::vector<Span> roster_lines(int slot, std::vector<int> left_by_bar = {}) {
    std::vector<Span> lines;
    for (int k = 0; k < 4; ++k) {
        std::string line = " " + party1_names[static_cast<std::size_t>(k)];
        line.resize(25, ' ');
        const bool was_under_bar =
            std::find(left_by_bar.begin(), left_by_bar.end(), k) != left_by_bar.end();
        if (k == slot) {
            lines.push_back({9 + k, 6, line, 0x5E});
        } else if (was_under_bar) {
            lines.push_back({9 + k, 6, line, 0x70});
        } else {
            lines.push_back({9 + k, 7, party1_names[static_cast<std::size_t>(k)], 0x70});
        }
        lines.push_back({9 + k, 4, "│ ", 0x71});
        lines.push_back({9 + k, 31, " │", 0x71});
    }
    return lines;
}

TEST_F(Roster, ListsTheStoredNamesMovesTheBarWithinThemAndLeavesTheFileAlone) {
    SampleSaves saves;
    const auto files_before = saves.snapshot();
    TmuxSession session(fenedit_in(saves.path()));
    ASSERT_TRUE(wait_for_cells(session, {picker_top_border(saves.path())}));
    session.send_keys({"Down"});  // two entries a row: from ../ to PARTY1.SAV
    ASSERT_TRUE(wait_for_cells(session, {{10, 8, "PARTY1.SAV", 0x5E}}));
    session.send_keys({"Enter"});

    std::vector<Span> opened = roster_lines(0);
    for (const Span& span : std::vector<Span>{
             {8, 4, "┌───────────────────────────┐", 0x71},
             {13, 4, "└──────", 0x71},
             {13, 11, " Esc to Quit ", 0x74},
             {13, 24, "────────┘", 0x71},
         }) {
        opened.push_back(span);
    }
    for (const Span& span : key_help_box()) opened.push_back(span);
    ASSERT_TRUE(wait_for_cells(session, opened));

    // Up on the first line stays there, so Down then reaches the second.
    session.send_keys({"Up", "Down"});
    ASSERT_TRUE(wait_for_cells(session, roster_lines(1, {0})));
    // Down on the last line stays there, so Up then reaches the third.
    session.send_keys({"Down", "Down", "Down", "Down", "Up"});
    ASSERT_TRUE(wait_for_cells(session, roster_lines(2, {0, 1, 3})));

    session.send_keys({"Escape"});
    ASSERT_TRUE(wait_for_cells(session, starting_listing(saves.path())));
    ASSERT_TRUE(end_run_from_picker(session));
    EXPECT_TRUE(same_files(saves.snapshot(), files_before));
}

TEST_F(Roster, AFileTooShortForAPartyIsNamedAndLeftAsItWas) {
    SampleSaves saves;
    std::string short_file(1000, '\0');
    for (std::size_t i = 0; i < short_file.size(); ++i) short_file[i] = static_cast<char>(i * 7);
    saves.write("X.SAV", short_file);
    const auto files_before = saves.snapshot();
    TmuxSession session(fenedit_in(saves.path()));
    ASSERT_TRUE(wait_for_cells(session, {picker_top_border(saves.path())}));
    session.send_keys({"End"});
    ASSERT_TRUE(wait_for_cells(session, {{11, 8, "X.SAV     ", 0x5E}}));
    session.send_keys({"Enter"});

    // A framed window in 0x71 with its lines in 0x7F, the first naming the file.
    ASSERT_TRUE(session.wait_until([](const test::TerminalModel& screen) {
        return screen.at(8, 3).glyph == "┌" &&
               screen.row_text(9).find("X.SAV") != std::string::npos;
    })) << session.last_screen().text();
    const test::TerminalModel message = session.capture();
    // The not-found window's frame: the backdrop shows between it and the key-help box.
    EXPECT_TRUE(cells_are(
        message, {{8, 3, "┌", 0x71}, {9, 3, "│ ", 0x71}, {9, 34, "│", 0x71}, {9, 35, "  ", 0x07}}));
    int bottom = 10;
    while (bottom < 24 && message.at(bottom, 3).glyph != "└") ++bottom;
    ASSERT_LT(bottom, 24) << message.text();
    EXPECT_GT(bottom, 10) << "a reason below the name\n" << message.text();
    for (int row = 9; row < bottom; ++row) {
        for (int column = 5; column < 34; ++column) {
            const test::TermCell& cell = message.at(row, column);
            if (cell.glyph != " ") {
                EXPECT_EQ(pc_attribute(cell), 0x7F) << row << "," << column;
            }
        }
    }
    EXPECT_FALSE(message.contains("Esc to Quit"));

    session.send_keys({"x"});
    ASSERT_TRUE(wait_for_cells(session, {picker_top_border(saves.path()),
                                         {9, 8, "../       ", 0x5E},
                                         {11, 8, "X.SAV     ", 0x70}}));
    ASSERT_TRUE(end_run_from_picker(session));
    EXPECT_TRUE(same_files(saves.snapshot(), files_before));
}

}  // namespace
}  // namespace e2e
