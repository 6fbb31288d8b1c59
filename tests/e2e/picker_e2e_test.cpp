// The file picker from start to the end of the run: walking into a subdirectory, choosing a
// file there, coming back to the starting directory, and leaving with the terminal restored.
#include <gtest/gtest.h>

#include "e2e/fenedit_e2e.h"

namespace e2e {
namespace {

class Picker : public testing::Test {
  protected:
    void SetUp() override {
        if (!tmux_available()) FAIL() << tmux_missing_message;
    }
};

const std::string blank_interior(30, ' ');

// The sample directory as the picker lists it: ../, OLD/, PARTY1.SAV, PARTY2.SAV in two
// columns of ten cells at columns 8 and 21, the bar on the first entry.
std::vector<Span> starting_listing(const fs::path& dir) {
    return {
        picker_top_border(dir),
        {9, 4, "│", 0x71},
        {9, 5, "   ", 0x70},
        {9, 8, "../       ", 0x5E},
        {9, 18, "   OLD/          ", 0x70},
        {9, 35, "│", 0x71},
        {10, 5, "   PARTY1.SAV   PARTY2.SAV    ", 0x70},
        {11, 5, blank_interior, 0x70},
        {12, 4, "└──────────────────────────────┘", 0x71},
    };
}

TEST_F(Picker, WalksIntoASubdirectoryChoosesAFileComesBackAndEndsTheRun) {
    SampleSaves saves;
    const auto files_before = saves.snapshot();
    TmuxSession session(fenedit_from_shell(saves.path()));
    ASSERT_TRUE(wait_for_cells(session, starting_listing(saves.path())));

    session.send_keys({"Right"});
    ASSERT_TRUE(wait_for_cells(session, {{9, 8, "../       ", 0x70}, {9, 21, "OLD/      ", 0x5E}}));

    // OLD holds ../ and CAMP.SAV: eight cells each, at columns 10 and 22.
    session.send_keys({"Enter"});
    ASSERT_TRUE(wait_for_cells(session, {
                                            picker_top_border(saves.path() / "OLD"),
                                            {9, 5, "     ", 0x70},
                                            {9, 10, "../     ", 0x5E},
                                            {9, 18, "    CAMP.SAV     ", 0x70},
                                            {10, 5, blank_interior, 0x70},
                                            {11, 5, blank_interior, 0x70},
                                        }));

    session.send_keys({"Right"});
    ASSERT_TRUE(wait_for_cells(session, {{9, 10, "../     ", 0x70}, {9, 22, "CAMP.SAV", 0x5E}}));
    session.send_keys({"Enter"});
    ASSERT_TRUE(wait_for_cells(session, {
                                            {8, 4, "┌───────────────────────────┐", 0x71},
                                            {9, 6, " Gwendolyn Ashcombe-Pike ", 0x5E},
                                            {10, 7, "Hob Tinker", 0x70},
                                            {11, 7, "Edda Longstride", 0x70},
                                            {12, 7, "Piers Wainwright", 0x70},
                                            {13, 11, " Esc to Quit ", 0x74},
                                        }));

    session.send_keys({"Escape"});
    ASSERT_TRUE(wait_for_cells(session, starting_listing(saves.path())));

    session.send_keys({"Escape"});
    std::vector<Span> closing = {
        {18, 23, "Finished with editing characters.", 0x0F},
        {24, 26, "─", 0x08},
        {24, 27, "─", 0x07},
        {24, 28, "─ ", 0x0F},
        {24, 30, "Hit a key to continue ", 0x0E},
        {24, 52, "─", 0x0F},
        {24, 53, "─", 0x07},
        {24, 54, "─", 0x08},
    };
    for (const Span& span : key_help_box()) closing.push_back(span);
    ASSERT_TRUE(wait_for_cells(session, closing));
    // The picker's and the roster's windows have given back the cleared backdrop.
    const TerminalScreen last = session.capture();
    for (int row = 8; row <= 13; ++row) {
        for (int column = 4; column <= 35; ++column) {
            const auto attribute = pc_attribute(last.at(row, column));
            EXPECT_TRUE(last.at(row, column).glyph == " " && attribute && (*attribute & 0xF0) == 0)
                << row << "," << column << "\n"
                << screen_dump(last);
        }
    }

    session.send_keys({"x"});
    ASSERT_TRUE(session.wait_for_text("exit 0")) << session.last_screen().text();
    const TerminalScreen after = session.capture();
    const std::string marker = marker_line;
    EXPECT_EQ(after.row_text(0), marker + std::string(80 - marker.size(), ' '));
    EXPECT_TRUE(after.row_text(1).starts_with(tty_kept_line)) << after.text();
    EXPECT_TRUE(after.row_text(2).starts_with("exit 0")) << after.text();
    for (int row = 3; row < 25; ++row) EXPECT_EQ(after.row_text(row), std::string(80, ' ')) << row;
    const PaneModes modes = pane_modes(session);
    EXPECT_FALSE(modes.alternate_screen);
    EXPECT_TRUE(modes.cursor_visible);
    EXPECT_TRUE(modes.autowrap);
    EXPECT_TRUE(same_files(saves.snapshot(), files_before));
}

}  // namespace
}  // namespace e2e
