// fenedit backups and restore over real files: the listing, the whole file put back with its
// mode, the file as it was kept first, and a restore that fails at any step told as such.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "character/backup.h"
#include "character/save_file.h"
#include "support/command_run.h"
#include "support/record_oracle.h"
#include "support/save_faults.h"
#include "support/save_fixture.h"

namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::run_command;

class BackupCommands : public testing::Test {
  protected:
    void SetUp() override { test::write_file(path, first); }
    void TearDown() override { test::restore_save_file_calls(); }

    // A set as a run of its own: each run makes its backup before it writes.
    void set_age(int age) {
        character::forget_backups();
        ASSERT_EQ(run_command({"set", path.string(), "1", "age=" + std::to_string(age)}).status, 0);
    }
    Bytes with_age(int age) const {
        Bytes bytes = first;
        bytes[test::record::at(0, test::record::age)] = static_cast<std::uint8_t>(age);
        return bytes;
    }
    std::vector<std::string> listed_paths() const {
        std::vector<std::string> paths;
        const std::string out = run_command({"backups", path.string()}).out;
        const std::regex line(R"((\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)\t(\d+)\t(.*))");
        for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) {
            paths.push_back((*it)[3]);
        }
        return paths;
    }

    test::TempDir dir;
    test::OwnBackups backups;
    fs::path path = dir.path / "PARTY.SAV";
    Bytes first = test::patterned_save(3000);
};

TEST_F(BackupCommands, TheBackupsAreListedNewestFirstWithTimeAndSize) {
    EXPECT_EQ(run_command({"backups", path.string()}).out, "");
    set_age(1);
    set_age(2);  // the same second: its copy is NAME.STAMP-2
    set_age(3);
    const test::Ran ran = run_command({"backups", path.string()});
    EXPECT_EQ(ran.status, 0);
    const std::vector<std::string> paths = listed_paths();
    ASSERT_EQ(paths.size(), 3u) << ran.out;
    EXPECT_EQ(test::read_file(paths[0]), with_age(2));
    EXPECT_EQ(test::read_file(paths[1]), with_age(1));
    EXPECT_EQ(test::read_file(paths[2]), first);
    EXPECT_NE(ran.out.find("\t3000\t"), std::string::npos) << ran.out;
    // Another file's copies, and names that only look like copies, are not listed.
    const std::string folder = character::backup_folder_of(path.string());
    test::write_file(folder + "/OTHER.SAV.20260101-000000Z", first);
    test::write_file(folder + "/PARTY.SAV.2026", first);
    EXPECT_EQ(listed_paths().size(), 3u);
}

TEST_F(BackupCommands, RestorePutsTheNewestBackBackingUpTheFileFirst) {
    set_age(5);
    ::chmod(path.c_str(), 0640);
    character::forget_backups();
    const test::Ran ran = run_command({"restore", path.string()});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(test::read_file(path), first);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // The file as it stood is now the newest backup, so a second restore undoes the first.
    const std::vector<std::string> paths = listed_paths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(test::read_file(paths[0]), with_age(5));
    character::forget_backups();
    ASSERT_EQ(run_command({"restore", path.string()}).status, 0);
    EXPECT_EQ(test::read_file(path), with_age(5));
    // No temporary file is left beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path)) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(BackupCommands, RestoreANamedBackupWithoutKeepingOne) {
    const Bytes other = test::patterned_save(2500);
    test::write_file(dir.path / "copy", other);
    const test::Ran ran =
        run_command({"restore", "--no-backup", path.string(), dir.inside("copy")});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(test::read_file(path), other);
    EXPECT_TRUE(listed_paths().empty());
}

TEST_F(BackupCommands, RestoreThroughALinkInsideTheFolderKeepsTheLink) {
    set_age(9);
    fs::create_symlink("PARTY.SAV", dir.path / "LINK.SAV");
    character::forget_backups();
    test::write_file(dir.path / "copy", first);
    ASSERT_EQ(run_command({"restore", dir.inside("LINK.SAV"), dir.inside("copy")}).status, 0);
    EXPECT_TRUE(fs::is_symlink(dir.path / "LINK.SAV"));
    EXPECT_EQ(test::read_file(path), first);
}

TEST_F(BackupCommands, ABackupThatCannotBeRestoredLeavesTheFile) {
    struct Case {
        std::string backup;
        int status;
        std::string said;
    };
    test::write_file(dir.path / "short", test::patterned_save(test::record::least_size - 1));
    dir.make_directory("folder");
    for (const Case& c : {
             Case{"", 1, "There is no backup of it"},
             Case{dir.inside("short"), 3, "Too short"},
             Case{dir.inside("missing"), 3, "No such file"},
             Case{dir.inside("folder"), 3, "not an ordinary file"},
         }) {
        SCOPED_TRACE(c.backup);
        std::vector<std::string> arguments = {"restore", path.string()};
        if (!c.backup.empty()) arguments.push_back(c.backup);
        const test::Ran ran = run_command(arguments);
        EXPECT_EQ(ran.status, c.status);
        EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran.err;
        EXPECT_EQ(test::read_file(path), first);
        EXPECT_TRUE(listed_paths().empty());
    }
}

// A fault at every call of the listing in turn: every copy is listed, or the command says it
// could not read them all, with exit 4; never a short list told as the whole.
TEST_F(BackupCommands, AListingFailingAtAnyCallSaysSo) {
    set_age(1);
    set_age(2);
    test::inject_save_fault(0, test::SaveFault::io_error);
    const std::string whole = run_command({"backups", path.string()}).out;
    const int calls = test::save_calls_made();
    ASSERT_EQ(std::count(whole.begin(), whole.end(), '\n'), 2) << whole;
    for (test::SaveFault fault : {test::SaveFault::io_error, test::SaveFault::interrupted,
                                  test::SaveFault::short_transfer}) {
        for (int nth = 1; nth <= calls; ++nth) {
            SCOPED_TRACE("fault " + std::to_string(static_cast<int>(fault)) + " at call " +
                         std::to_string(nth));
            test::inject_save_fault(nth, fault);
            const test::Ran ran = run_command({"backups", path.string()});
            const bool struck = test::save_faults_struck() > 0;
            test::restore_save_file_calls();
            if (ran.status == 0) {
                EXPECT_EQ(ran.out, whole);
                EXPECT_EQ(ran.err, "");
            } else {
                EXPECT_TRUE(struck);
                EXPECT_EQ(ran.status, 4);
                EXPECT_NE(ran.err.find("cannot"), std::string::npos) << ran.err;
            }
        }
    }
}

// A fault at every call of a restore in turn, of every kind: done only when the file is the
// backup's bytes; otherwise the file is as it was (or restored, with the folder's sync told as
// failed), no temporary is left beside it, and no copy made for it stays.
TEST_F(BackupCommands, ARestoreFailingAtAnyCallIsToldAndLeavesNoTemporary) {
    const Bytes wanted = test::patterned_save(2400);
    test::write_file(dir.path / "copy", wanted);
    const std::vector<std::string> arguments = {"restore", path.string(), dir.inside("copy")};
    test::inject_save_fault(0, test::SaveFault::io_error);
    ASSERT_EQ(run_command(arguments).status, 0);
    const std::vector<std::string> names = test::save_calls_named();
    const int calls = test::save_calls_made();
    for (const char* call : {"locate", "create", "rename", "sync_folder", "list_folder"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), call), names.end()) << call;
    }
    int struck = 0;
    for (test::SaveFault fault : {test::SaveFault::no_space, test::SaveFault::io_error,
                                  test::SaveFault::interrupted, test::SaveFault::short_transfer}) {
        for (int nth = 1; nth <= calls; ++nth) {
            SCOPED_TRACE("fault " + std::to_string(static_cast<int>(fault)) + " at call " +
                         std::to_string(nth) + " (" + names[static_cast<std::size_t>(nth - 1)] +
                         ")");
            test::restore_save_file_calls();
            test::write_file(path, first);
            fs::remove_all(backups.folder());
            character::forget_backups();
            test::inject_save_fault(nth, fault);
            const test::Ran ran = run_command(arguments);
            struck += test::save_faults_struck();
            test::restore_save_file_calls();
            const std::vector<std::string> copies = listed_paths();
            if (ran.status == 0) {
                EXPECT_EQ(test::read_file(path), wanted);
                ASSERT_EQ(copies.size(), 1u);
                EXPECT_EQ(test::read_file(copies[0]), first);
            } else if (ran.err.find("folder could not be synced") != std::string::npos) {
                EXPECT_EQ(ran.status, 4);
                EXPECT_EQ(test::read_file(path), wanted);
            } else {
                EXPECT_GE(ran.status, 3) << ran.err;
                EXPECT_EQ(test::read_file(path), first) << ran.err;
                // The copy made for it goes again, unless removing it was what failed.
                if (names[static_cast<std::size_t>(nth - 1)] != "remove") {
                    EXPECT_TRUE(copies.empty()) << ran.err;
                }
            }
            int entries = 0;
            for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path)) ++entries;
            EXPECT_EQ(entries, 2) << ran.err;  // the file and the copy
        }
    }
    EXPECT_GT(struck, calls);
}

}  // namespace
