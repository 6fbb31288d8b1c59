// Backups in the real binary: a save copies the file first into the state folder the
// environment names; --no-backup saves without the copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/fenedit_e2e.h"
#include "support/record_oracle.h"

namespace e2e {
namespace {

// Drives fenedit in a tmux pane through one edit of PARTY1.SAV, then compares the file on disk and
// the state folder with the bytes read beforehand. The same keys run once per setting, each pass
// with its own folders, so a copy from the first cannot show up in the second. The files are read
// only after the run has ended.
class Backups : public InTmux {};

// Directory order is unspecified, so the paths are sorted: the test counts on "PARTY1.SAV." coming
// before "source" in one folder ('P' is 0x50, 's' 0x73).
std::vector<fs::path> files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    // The iterator would throw on a missing folder; here that means no files.
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(Backups, AFirstSaveCopiesTheFileUnlessTurnedOff) {
    for (const bool no_backup : {false, true}) {
        SampleSaves saves;
        test::TempDir state;
        const std::string before = saves.bytes("PARTY1.SAV");
        std::vector<std::string> command = {fenedit_binary};
        if (no_backup) command.push_back("--no-backup");
        SessionOptions options = session_options(command, saves.path());
        options.environment.push_back("XDG_STATE_HOME=" + state.path.string());
        TmuxSession session(options);

        ASSERT_TRUE(open_roster_on(session, saves.path(), "Down"));
        session.send_keys({"Enter"});
        ASSERT_TRUE(wait_for_cells(session, {{8, 23, "Aldo     ", 0x5E}}));
        // Right raises the age by one, the single change the byte check below looks for.
        session.send_keys({"Down", "Down", "Right", "F10"});
        ASSERT_TRUE(wait_for_cells(session, {{13, 11, " Esc to Quit ", 0x74}}));
        session.send_keys({"Escape"});
        ASSERT_TRUE(end_run_from_picker(session));

        const std::string after = saves.bytes("PARTY1.SAV");
        const std::size_t age = test::record::at(0, test::record::age);
        // Both sides are cast so that a byte above 127 compares equal: 127 + 1 is 128 on each.
        EXPECT_EQ(static_cast<unsigned char>(after[age]),
                  static_cast<unsigned char>(before[age] + 1))
            << "saved either way";
        const std::vector<fs::path> copies = files_in(state.path);
        if (no_backup) {
            EXPECT_TRUE(copies.empty());
            continue;
        }
        // The copy, and beside it the folder of saves it came from.
        ASSERT_EQ(copies.size(), 2u);
        const fs::path folder = copies[0].parent_path();
        EXPECT_EQ(folder.parent_path(), state.path / "fenedit" / "backups");
        const fs::path real_saves = fs::canonical(saves.path());
        const std::string saves_folder = real_saves.filename().string() + "-";
        // rfind from position 0 matches only a prefix; what follows the dash is left open.
        EXPECT_EQ(folder.filename().string().rfind(saves_folder, 0), 0u) << folder;
        EXPECT_EQ(copies[1], folder / "source");
        EXPECT_EQ(file_bytes(copies[1]), real_saves.string() + "\n");
        EXPECT_EQ(copies[0].filename().string().rfind("PARTY1.SAV.", 0), 0u) << copies[0];
        // 11 characters of prefix and 16 of stamp, 27 in all.
        EXPECT_EQ(copies[0].filename().string().size(), std::string("PARTY1.SAV.").size() + 16);
        EXPECT_EQ(copies[0].filename().string().back(), 'Z') << "stamped in UTC";
        EXPECT_EQ(file_bytes(copies[0]), before);
    }
}

}  // namespace
}  // namespace e2e
