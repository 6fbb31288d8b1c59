// The roster's c and v in the real terminal: a member of PARTY1.SAV copied over one of
// PARTY2.SAV, after the Y/N question; the backup of PARTY2.SAV first, PARTY1.SAV untouched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/fenedit_e2e.h"
#include "support/record_oracle.h"

namespace e2e {
namespace {

// Drives the editor with key presses in a tmux session and checks both the screen's cells and the
// bytes on disk. The member in slot 1 of one save is copied and offered twice for slot 2 of the
// other, first refused and then accepted. Batches of keys are followed by a wait for the cells
// they lead to, because the next keys depend on the screen reached. The expected result is built
// from bytes read before the session starts.
class MemberCopy : public InTmux {};

namespace record = test::record;

TEST_F(MemberCopy, CopiedFromOneSaveIntoAnother) {
    SampleSaves saves;
    test::TempDir state;
    const std::string party1 = saves.bytes("PARTY1.SAV"), party2 = saves.bytes("PARTY2.SAV");
    SessionOptions options = fenedit_in(saves.path());
    // Points the state folder at a temporary one, so the backups found at the end can only come
    // from this run.
    options.environment.push_back("XDG_STATE_HOME=" + state.path.string());
    TmuxSession session(options);

    ASSERT_TRUE(open_roster_on(session, saves.path(), "Down"));  // PARTY1.SAV
    ASSERT_TRUE(wait_for_cells(session, {{9, 6, " Aldric Fenwood          ", 0x5E}}));
    session.send_keys({"Down", "c"});
    ASSERT_TRUE(
        wait_for_cells(session, {{9, 5, "Copied:", 0x7F}, {10, 5, "Maren Tallowby", 0x7F}}));
    // The copied member has to outlast leaving this roster and opening another save.
    session.send_keys({"x", "Escape"});
    ASSERT_TRUE(wait_for_cells(session, starting_listing(saves.path())));
    session.send_keys({"End", "Enter"});  // PARTY2.SAV
    ASSERT_TRUE(wait_for_cells(session, {{9, 6, " Renée Marlowe           ", 0x5E}}));
    session.send_keys({"Down", "Down", "v"});
    ASSERT_TRUE(wait_for_cells(session, {{9, 5, "Replace", 0x7F},
                                         {10, 5, "Tamsin Reedwater", 0x7F},
                                         {12, 5, "Maren Tallowby", 0x7F},
                                         {13, 5, "from PARTY1.SAV?", 0x7F}}));
    session.send_keys({"n"});  // left as it is
    ASSERT_TRUE(wait_for_cells(session, {{11, 6, " Tamsin Reedwater        ", 0x5E}}));
    // Read only once the roster is back, when the refusal has been dealt with.
    EXPECT_EQ(saves.bytes("PARTY2.SAV"), party2);
    // The bar is still on row 11, slot 2 counted from row 9, so no movement is needed before
    // asking again.
    session.send_keys({"v", "y"});
    ASSERT_TRUE(wait_for_cells(session, {{23, 24, "   Saving stats ... please wait    ", 0x9F}}));
    ASSERT_TRUE(wait_for_cells(
        session, {{11, 6, " Maren Tallowby          ", 0x5E}, {9, 7, "Renée Marlowe", 0x70}}));
    EXPECT_FALSE(session.capture().contains("Saving stats"));
    session.send_keys({"Escape"});
    ASSERT_TRUE(wait_for_cells(session, starting_listing(saves.path())));
    ASSERT_TRUE(end_run_from_picker(session));

    // Starting from the old bytes means that whatever lies outside the copied fields must stay as
    // it was.
    std::string expected = party2;
    for (const auto& place : record::fields) {
        for (std::size_t i = 0; i < place.width; ++i) {
            expected[record::at(2, place) + i] = party1[record::at(1, place) + i];
        }
    }
    // The attributes are stored twice in a record; the target's second block is expected to match
    // the source's first block.
    for (std::size_t i = 0; i < record::attributes.width; ++i) {
        expected[record::at(2, record::attributes_copy) + i] =
            party1[record::at(1, record::attributes) + i];
    }
    EXPECT_EQ(saves.bytes("PARTY2.SAV"), expected);
    EXPECT_EQ(saves.bytes("PARTY1.SAV"), party1);
    std::vector<std::string> copies;
    for (const auto& entry : fs::recursive_directory_iterator(state.path)) {
        if (entry.is_regular_file() && entry.path().filename() != "source") {
            copies.push_back(entry.path().filename().string());
            EXPECT_EQ(file_bytes(entry.path()), party2);
        }
    }
    // One backup for two questions: the refused one must not leave any.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0].starts_with("PARTY2.SAV.")) << copies[0];
}

}  // namespace
}  // namespace e2e
