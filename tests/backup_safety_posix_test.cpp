// The safety net itself: backups kept per real folder whatever the path's spelling, in the order
// made, never pushed out by a failure; restore through the folder's descriptor, whatever is
// swapped meanwhile; no link in the state folder followed; the backup to restore bounded.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "character/backup.h"
#include "support/command_run.h"
#include "support/record_oracle.h"
#include "support/save_faults.h"
#include "support/save_fixture.h"

namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::run_command;

class BackupSafety : public testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(game_a);
        fs::create_directories(game_b);
        test::write_file(game_a / "PARTY1.SAV", save_a);
        test::write_file(game_b / "PARTY1.SAV", save_b);
        previous = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(previous);
        test::restore_save_file_calls();
    }

    // A command as its own run: each run makes its backup before it writes.
    test::Ran run(const std::vector<std::string>& arguments) {
        character::forget_backups();
        return run_command(arguments);
    }
    static Bytes with_age(Bytes bytes, int age) {
        bytes[test::record::at(0, test::record::age)] = static_cast<std::uint8_t>(age);
        return bytes;
    }
    static int age_of(const fs::path& path) {
        return test::read_file(path)[test::record::at(0, test::record::age)];
    }
    // The paths `backups` lists, newest first.
    static std::vector<std::string> listed(const std::string& path) {
        std::vector<std::string> paths;
        const std::string out = run_command({"backups", path}).out;
        const std::regex line(R"(\S+\t\d+\t(.*))");
        for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) {
            paths.push_back((*it)[1]);
        }
        return paths;
    }
    std::vector<std::string> entries_of(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir dir;
    test::OwnBackups backups;
    fs::path game_a = dir.path / "gameA", game_b = dir.path / "gameB";
    Bytes save_a = test::patterned_save(2500), save_b = test::patterned_save(2600);
    fs::path previous;
};

// Every spelling of a folder, a bare name in it included, has the one folder of copies, which
// names the folder as the system resolves it; another folder's save never gets its copies.
TEST_F(BackupSafety, CopiesBelongToTheRealFolderWhateverThePathsSpelling) {
    fs::create_directory_symlink(game_a, dir.path / "linkA");
    fs::current_path(game_a);
    ASSERT_EQ(run({"set", "PARTY1.SAV", "1", "age=30"}).status, 0);
    const std::string bare = character::backup_folder_of("PARTY1.SAV");
    ASSERT_FALSE(bare.empty());
    for (const std::string& spelling :
         {(game_a / "PARTY1.SAV").string(), std::string("./PARTY1.SAV"),
          std::string("../gameA/PARTY1.SAV"), (dir.path / "linkA" / "PARTY1.SAV").string()}) {
        EXPECT_EQ(character::backup_folder_of(spelling), bare) << spelling;
        EXPECT_EQ(listed(spelling).size(), 1u) << spelling;
    }
    const std::string source = game_a.string() + "\n";
    EXPECT_EQ(test::read_file(fs::path(bare) / "source"), Bytes(source.begin(), source.end()));

    fs::current_path(game_b);
    const test::Ran restored = run({"restore", "PARTY1.SAV"});
    EXPECT_EQ(restored.status, 1) << restored.err;
    EXPECT_NE(restored.err.find("There is no backup of it"), std::string::npos) << restored.err;
    EXPECT_EQ(test::read_file(game_b / "PARTY1.SAV"), save_b);
    EXPECT_TRUE(listed("PARTY1.SAV").empty());
}

// The folders of the earlier layout were named from the path as typed: those whose `source`
// names the same real folder are listed and restored; "." says nothing of where it was.
TEST_F(BackupSafety, CopiesOfTheEarlierLayoutCountOnlyWhereTheirSourceIsTheFolder) {
    const fs::path root = backups.folder();
    const auto old_folder = [&](const std::string& name, const std::string& source, int age) {
        fs::create_directories(root / name);
        fs::permissions(root / name, fs::perms::owner_all);
        const std::string line = source + "\n";
        test::write_file(root / name / "source", Bytes(line.begin(), line.end()));
        test::write_file(root / name / "PARTY1.SAV.20200101-000000Z", with_age(save_a, age));
    };
    fs::create_directories(root);
    fs::permissions(root, fs::perms::owner_all);
    fs::permissions(root.parent_path(), fs::perms::owner_all);
    old_folder(".-af63a34c86018bb1", ".", 11);
    old_folder("gameA-0123456789abcdef", (dir.path / "." / "gameA").string(), 12);
    old_folder("gameB-0123456789abcdef", game_b.string(), 13);
    fs::current_path(game_a);
    const std::vector<std::string> paths = listed("PARTY1.SAV");
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_NE(paths[0].find("gameA-0123456789abcdef"), std::string::npos) << paths[0];
    ASSERT_EQ(run({"restore", "PARTY1.SAV"}).status, 0);
    EXPECT_EQ(age_of(game_a / "PARTY1.SAV"), 12);
    // The "." folder's copy only when named.
    fs::current_path(game_b);
    EXPECT_EQ(listed("PARTY1.SAV").size(), 1u) << "gameB's own";
    const std::string dotted = (root / ".-af63a34c86018bb1" / "PARTY1.SAV.20200101-000000Z");
    ASSERT_EQ(run({"restore", "--no-backup", "PARTY1.SAV", dotted}).status, 0);
    EXPECT_EQ(age_of(game_b / "PARTY1.SAV"), 11);
}

// Many copies in one second keep their order: restore brings back the state before the last
// write, and the listing is newest first.
TEST_F(BackupSafety, CopiesMadeInOneSecondKeepTheOrderMade) {
    const std::string save = (game_a / "PARTY1.SAV").string();
    for (int age = 1; age <= 19; ++age) {
        ASSERT_EQ(run({"set", save, "1", "age=" + std::to_string(age)}).status, 0) << age;
    }
    const std::vector<std::string> paths = listed(save);
    ASSERT_EQ(paths.size(), 10u);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(age_of(paths[i]), 18 - static_cast<int>(i)) << paths[i];
    }
    ASSERT_EQ(run({"restore", save}).status, 0);
    EXPECT_EQ(age_of(save), 18);
}

// Ten restores that fail leave the copies as they were: the original is still there to restore.
TEST_F(BackupSafety, FailedCommandsLeaveTheCopiesAsTheyWere) {
    const std::string save = (game_a / "PARTY1.SAV").string();
    ASSERT_EQ(run({"set", save, "1", "age=40"}).status, 0);
    const std::vector<std::string> before = listed(save);
    ASSERT_EQ(before.size(), 1u);
    test::write_file(dir.path / "other", save_b);
    // The `nth` call named `call` from now on fails.
    const auto fail_at = [](const char* call, int nth) {
        test::inject_save_faults({});
        test::before_save_call(call, nth,
                               [] { test::inject_save_fault(1, test::SaveFault::io_error); });
    };
    for (int i = 0; i < 10; ++i) {
        // The restore's own rename, after the copy of the file as it stands has been made.
        fail_at("rename", 2);
        const test::Ran restored = run({"restore", save, (dir.path / "other").string()});
        EXPECT_EQ(restored.status, 4) << restored.err;
        // The set's last look before its write.
        fail_at("open_to_look", 1);
        const test::Ran set = run({"set", save, "1", "age=" + std::to_string(50 + i)});
        EXPECT_EQ(set.status, 5) << set.err;
        test::restore_save_file_calls();
    }
    // Each failed restore took its copy back; each set that failed the same way too.
    const std::vector<std::string> after = listed(save);
    EXPECT_EQ(after, before);
    EXPECT_EQ(test::read_file(after.back()), save_a);
    EXPECT_EQ(age_of(save), 40);
}

// The name swapped for a link out, or the folder on the path swapped for one, between the check
// and the rename: nothing outside the folder is ever written.
TEST_F(BackupSafety, ARestoreNeverWritesThroughALinkSwappedIn) {
    const fs::path outside = dir.path / "outside";
    fs::create_directories(outside);
    const Bytes precious = test::patterned_save(3000);
    test::write_file(dir.path / "copy", save_b);
    struct Race {
        const char* what;
        const char* call;
        int nth;
        bool folder;  // the folder swapped, else the name
        int status;
    };
    for (const Race& race : {
             Race{"the name, before the last look", "status_at", 1, false, 5},
             Race{"the name, between the look and the rename", "rename", 1, false, 0},
             Race{"the folder, before the temporary", "create", 1, true, 0},
             Race{"the folder, before the rename", "rename", 1, true, 0},
         }) {
        SCOPED_TRACE(race.what);
        fs::remove_all(game_a);
        fs::remove_all(dir.path / "gameA.old");
        fs::create_directories(game_a);
        test::write_file(game_a / "PARTY1.SAV", save_a);
        test::write_file(outside / "PARTY1.SAV", precious);
        const std::string save = (game_a / "PARTY1.SAV").string();
        test::before_save_call(race.call, race.nth, [&] {
            if (race.folder) {
                fs::rename(game_a, dir.path / "gameA.old");
                fs::create_directory_symlink(outside, game_a);
            } else {
                fs::rename(game_a / "PARTY1.SAV", game_a / "PARTY1.SAV.was");
                fs::create_symlink(outside / "PARTY1.SAV", game_a / "PARTY1.SAV");
            }
        });
        const test::Ran ran = run({"restore", "--no-backup", save, (dir.path / "copy").string()});
        EXPECT_EQ(test::save_actions_waiting(), 0) << "the race never came";
        test::restore_save_file_calls();
        EXPECT_EQ(ran.status, race.status) << ran.err;
        EXPECT_EQ(test::read_file(outside / "PARTY1.SAV"), precious);
        EXPECT_EQ(entries_of(outside), std::vector<std::string>{"PARTY1.SAV"});
        if (race.folder) {
            // The folder held all along got the restore.
            EXPECT_EQ(test::read_file(dir.path / "gameA.old" / "PARTY1.SAV"), save_b);
            fs::remove(game_a);
        } else if (race.status == 5) {
            EXPECT_TRUE(fs::is_symlink(game_a / "PARTY1.SAV"));
            EXPECT_EQ(test::read_file(game_a / "PARTY1.SAV.was"), save_a);
        } else {
            // The link itself was replaced, within the folder.
            EXPECT_FALSE(fs::is_symlink(game_a / "PARTY1.SAV"));
            EXPECT_EQ(test::read_file(game_a / "PARTY1.SAV"), save_b);
        }
    }
}

// A link where fenedit/, backups/ or a folder of copies should be is refused, never made private
// or written through; the listing says it cannot read them.
TEST_F(BackupSafety, ALinkInTheStateFolderIsNeverFollowed) {
    const fs::path root = backups.folder(), state = root.parent_path().parent_path();
    const std::string save = (game_a / "PARTY1.SAV").string();
    const fs::path shared = dir.path / "shared";
    for (const fs::path& link :
         {state / "fenedit", root, fs::path(character::backup_folder_of(save))}) {
        SCOPED_TRACE(link.string());
        fs::remove_all(state / "fenedit");
        fs::create_directories(link.parent_path());
        fs::permissions(link.parent_path(), fs::perms::owner_all);
        if (link.parent_path() != state) fs::permissions(root.parent_path(), fs::perms::owner_all);
        fs::remove_all(shared);
        fs::create_directories(shared);
        fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
        fs::create_directory_symlink(shared, link);
        const test::Ran set = run({"set", save, "1", "age=7"});
        EXPECT_EQ(set.status, 4) << set.err;
        EXPECT_NE(set.err.find("link"), std::string::npos) << set.err;
        EXPECT_EQ(test::read_file(save), save_a);
        EXPECT_EQ(fs::status(shared).permissions(), fs::perms::all | fs::perms::sticky_bit);
        EXPECT_TRUE(fs::is_empty(shared));
        const test::Ran list = run({"backups", save});
        EXPECT_EQ(list.status, 4) << list.err;
        EXPECT_NE(list.err.find("cannot"), std::string::npos) << list.err;
        EXPECT_EQ(run({"restore", save}).status, 4);
    }
}

// The backup to restore is held to the copies' own limit, and a sparse one stays sparse.
TEST_F(BackupSafety, TheBackupToRestoreIsBoundedAndCopiedSparse) {
    const std::string save = (game_a / "PARTY1.SAV").string();
    const fs::path big = dir.path / "BIG";
    test::write_file(big, save_b);
    fs::resize_file(big, (64u << 20) + 1);
    const test::Ran refused = run({"restore", "--no-backup", save, big.string()});
    EXPECT_EQ(refused.status, 3);
    EXPECT_NE(refused.err.find("larger than 64 MiB"), std::string::npos) << refused.err;
    EXPECT_EQ(test::read_file(save), save_a);

    fs::resize_file(big, 48u << 20);
    ASSERT_EQ(run({"restore", "--no-backup", save, big.string()}).status, 0);
    EXPECT_EQ(fs::file_size(save), 48u << 20);
    struct stat restored {};
    ASSERT_EQ(::stat(save.c_str(), &restored), 0);
    EXPECT_LT(restored.st_blocks * 512, 1 << 20) << "the holes stayed holes";
}

// A temporary left by a killed restore goes with the next restore in that folder; one that a
// running restore holds stays.
TEST_F(BackupSafety, ATemporaryLeftByAKilledRunIsRemovedByTheNext) {
    const std::string save = (game_a / "PARTY1.SAV").string();
    test::write_file(game_a / ".fenedit-restore-killed0", save_b);
    test::write_file(game_a / ".fenedit-restore-running", save_b);
    const int held = ::open((game_a / ".fenedit-restore-running").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    test::write_file(dir.path / "copy", save_b);
    ASSERT_EQ(run({"restore", "--no-backup", save, (dir.path / "copy").string()}).status, 0);
    ::close(held);
    EXPECT_EQ(entries_of(game_a),
              (std::vector<std::string>{".fenedit-restore-running", "PARTY1.SAV"}));
}

}  // namespace
