// The file picker from start to the end of the run: walking into a subdirectory, choosing a
// file there, coming back to the starting directory, and leaving with the terminal restored.
#include <gtest/gtest.h>

#include "e2e/fenedit_e2e.h"

namespace e2e {
namespace {

// Walks one whole run of the program in a tmux pane, holding each screen against the cells it
// should show. Keys and waits alternate: a key goes out only once the screen before it has
// appeared, so no key can land on the wrong one. The files are compared as they were before the
// start and after the end, since nothing here may change them.
class Picker : public InTmux {};

// Thirty blanks fill the picker window between its borders, columns 5 to 34.
const std::string blank_interior(30, ' ');

TEST_F(Picker, WalksIntoASubdirectoryChoosesAFileComesBackAndEndsTheRun) {
    SampleSaves saves;
    const auto files_before = saves.snapshot();
    // Started from a shell, so the pane outlives the program and the terminal it leaves behind can
    // still be examined.
    TmuxSession session(fenedit_from_shell(saves.path()));
    ASSERT_TRUE(wait_for_cells(session, starting_listing(saves.path())));

    session.send_keys({"Right"});
    ASSERT_TRUE(wait_for_cells(session, {{9, 8, "../       ", 0x70}, {9, 21, "OLD/      ", 0x5E}}));

    // OLD holds ../ and CAMP.SAV: eight cells each, at columns 10 and 22.
    session.send_keys({"Enter"});
    // Row 9 is covered without a gap, 5 + 8 + 17 = 30 cells, and the two rows below must be blank,
    // so remains of the longer starting listing would fail here.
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

    // Escape from the roster leads to the starting directory, not to OLD, where the file was
    // chosen.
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
    const test::TerminalModel last = session.capture();
    // Columns 4 to 35 take in the frames of both windows; the wait above ensures that the closing
    // screen is already drawn.
    for (int row = 8; row <= 13; ++row) {
        for (int column = 4; column <= 35; ++column) {
            EXPECT_TRUE(cleared_black(last.at(row, column))) << row << "," << column << "\n"
                                                             << screen_dump(last);
        }
    }

    session.send_keys({"x"});
    expect_terminal_given_back(session, 0);
    EXPECT_TRUE(same_files(saves.snapshot(), files_before));
}

}  // namespace
}  // namespace e2e
