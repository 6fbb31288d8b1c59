// The backups a save makes: each folder of saves its own, stamped in UTC, never a torn or a
// lying copy, long names and replaced files, the folder private to the user.
#include "character/backup.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "character/record.h"
#include "character/record_screens.h"
#include "flow/store_character.h"
#include "host/keys.h"
#include "support/save_faults.h"
#include "support/save_fixture.h"
#include "support/save_screens.h"
#include "support/scripted_backend.h"
#include "support/scripted_run.h"

namespace {

namespace fs = std::filesystem;
using test::Bytes;

using test::message_text;
using test::names_in;

class Backups : public ::testing::Test {
  protected:
    void TearDown() override { test::lift_seams(); }

    // One run of the program that saves member `slot` of `path`, after `before` in the same run.
    struct Run {
        test::ScriptedRun run;
        bool stored = false;
        std::string told;
    };
    Run save_once(
        const fs::path& path, int slot = 0, const std::function<void()>& before = [] {}) {
        bool stored = false;
        Run result{test::run_scripted({host::plain_key('x')},
                                      [&] {
                                          before();
                                          character::save_path = path.string();
                                          character::party_slot = slot;
                                          ASSERT_TRUE(character::load_character());
                                          ++character::character_fields[0];
                                          stored = flow::store_character();
                                      }),
                   false, ""};
        result.stored = stored;
        const auto frames = result.run.key_frames();
        if (!frames.empty()) result.told = message_text(frames[0].screen);
        return result;
    }
    std::vector<std::string> copies_of(const fs::path& path) const {
        std::vector<std::string> names;
        for (const auto& copy : character::backups_of(path.string()).copies)
            names.push_back(copy.path);
        return names;
    }

    test::TempDir dir;
    test::OwnStateFolder own_state;
    const test::TempDir& state = own_state.folder;
};

// Copies stamped later than now, as after a clock set back or a time-zone change: the copy
// just made is kept all the same, and ten are left.
TEST_F(Backups, TheRotationNeverDropsTheCopyJustMade) {
    const fs::path save = dir.path / "PARTY.SAV";
    test::write_file(save, test::patterned_save());
    const fs::path folder = character::backup_folder_of(save.string());
    fs::create_directories(folder);
    for (int i = 0; i < 10; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "PARTY.SAV.2099%04d-120000Z", 101 + i);
        test::write_file(folder / name, Bytes{1});
    }
    const Run run = save_once(save);
    ASSERT_TRUE(run.stored) << run.told;
    const std::string made = character::backup_made_of(save.string());
    ASSERT_FALSE(made.empty());
    EXPECT_TRUE(fs::exists(made));
    EXPECT_EQ(copies_of(save).size(), 10u);
    EXPECT_FALSE(fs::exists(folder / "PARTY.SAV.20990101-120000Z")) << "the oldest went";
    EXPECT_TRUE(fs::exists(folder / "PARTY.SAV.20990102-120000Z"));
}

// Ten saves of game2/PARTY1.SAV leave game1/PARTY1.SAV's copy alone; each folder says where
// its copies came from.
TEST_F(Backups, EachFolderOfSavesHasItsOwnCopies) {
    const fs::path first = dir.path / "game1" / "PARTY1.SAV",
                   second = dir.path / "game2" / "PARTY1.SAV";
    fs::create_directories(first.parent_path());
    fs::create_directories(second.parent_path());
    test::write_file(first, test::patterned_save());
    test::write_file(second, test::patterned_save());
    ASSERT_TRUE(save_once(first).stored);
    const std::vector<std::string> kept = copies_of(first);
    ASSERT_EQ(kept.size(), 1u);
    for (int i = 0; i < 11; ++i) ASSERT_TRUE(save_once(second).stored) << i;
    EXPECT_EQ(copies_of(first), kept);
    EXPECT_EQ(copies_of(second).size(), 10u);
    const fs::path one = character::backup_folder_of(first.string());
    const fs::path two = character::backup_folder_of(second.string());
    EXPECT_NE(one, two);
    for (const auto& [folder, source] : {std::pair{one, first}, std::pair{two, second}}) {
        const std::string line = source.parent_path().string() + "\n";
        EXPECT_EQ(test::read_file(folder / "source"), Bytes(line.begin(), line.end()));
    }
}

// A name of 240 to 255 bytes is saved with its copy; names cut alike stay apart.
TEST_F(Backups, ALongNameIsShortenedToFitAndStaysUnique) {
    for (const std::size_t length : {240u, 250u, 255u}) {
        const std::string stem(length - 6, 'n');
        const fs::path one = dir.path / (stem + "-A.SAV"), two = dir.path / (stem + "-B.SAV");
        for (const fs::path& save : {one, two}) {
            test::write_file(save, test::patterned_save());
            const Run run = save_once(save);
            EXPECT_TRUE(run.stored) << length << "\n" << run.told;
        }
        const std::vector<std::string> copies_one = copies_of(one), copies_two = copies_of(two);
        ASSERT_EQ(copies_one.size(), 1u) << length;
        ASSERT_EQ(copies_two.size(), 1u) << length;
        EXPECT_NE(copies_one[0], copies_two[0]);
        EXPECT_LE(fs::path(copies_one[0]).filename().string().size(), 255u);
        fs::remove(one);
        fs::remove(two);
    }
}

// The game puts a new file in place during the run: it gets a copy of its own before its
// first save.
TEST_F(Backups, AFileReplacedDuringTheRunIsBackedUpAgain) {
    const fs::path save = dir.path / "PARTY.SAV";
    Bytes first = test::patterned_save(), second = test::patterned_save();
    second[0] = 42;
    test::write_file(save, first);
    std::vector<std::string> copies;
    bool stored_first = false, stored_second = false;
    test::run_scripted({}, [&] {
        character::save_path = save.string();
        ASSERT_TRUE(character::load_character());
        stored_first = flow::store_character();
        test::write_file(save.string() + ".new", second);
        fs::rename(save.string() + ".new", save);
        ASSERT_TRUE(character::load_character());
        stored_second = flow::store_character();
        copies = copies_of(save);
    });
    EXPECT_TRUE(stored_first && stored_second);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(test::read_file(copies[0]), first);
    EXPECT_EQ(test::read_file(copies[1]), second);
}

// A file far larger than any save is not copied: the user is told, and how to save anyway. A
// sparse file under the limit is copied as sparse.
TEST_F(Backups, ALargeFileIsNotCopiedAndASparseOneStaysSparse) {
    const fs::path huge = dir.path / "HUGE.SAV";
    test::write_file(huge, test::patterned_save());
    fs::resize_file(huge, std::uintmax_t{2} << 30);
    const Run run = save_once(huge);
    EXPECT_FALSE(run.stored);
    EXPECT_NE(run.told.find("No backup could be made:"), std::string::npos) << run.told;
    EXPECT_NE(run.told.find("larger than 64 MiB"), std::string::npos) << run.told;
    EXPECT_NE(run.told.find("--no-backup"), std::string::npos) << run.told;
    EXPECT_TRUE(copies_of(huge).empty());

    const fs::path sparse = dir.path / "SPARSE.SAV";
    Bytes bytes = test::patterned_save();
    test::write_file(sparse, bytes);
    fs::resize_file(sparse, 32u << 20);
    {
        std::FILE* end = std::fopen(sparse.c_str(), "r+b");
        ASSERT_NE(end, nullptr);
        std::fseek(end, (32 << 20) - 4, SEEK_SET);
        std::fwrite("tail", 1, 4, end);
        std::fclose(end);
    }
    const Bytes before = test::read_file(sparse);
    ASSERT_TRUE(save_once(sparse).stored);
    const std::vector<std::string> copies = copies_of(sparse);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(test::read_file(copies[0]), before);
    struct stat copied {};
    ASSERT_EQ(::stat(copies[0].c_str(), &copied), 0);
    EXPECT_LT(copied.st_blocks * 512, 1 << 20) << "the holes stayed holes";
}

// A copy killed half made is never a backup: no copy under a final name, and the next copy
// clears what was left.
TEST_F(Backups, ACopyKilledHalfMadeLeavesNoBackup) {
    const fs::path save = dir.path / "PARTY.SAV";
    test::write_file(save, test::patterned_save());
    const fs::path folder = character::backup_folder_of(save.string());
    for (const char* call : {"write", "sync", "rename"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The second write is the copy's (the first names the source).
            save_once(save, 0, [&] {
                test::before_save_call(call, std::string(call) == "write" ? 2 : 1,
                                       [] { ::_exit(9); });
            });
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << call;
        EXPECT_TRUE(copies_of(save).empty()) << call;
        EXPECT_EQ(test::read_file(save), test::patterned_save()) << call;
    }
    ASSERT_TRUE(save_once(save).stored);
    EXPECT_EQ(copies_of(save).size(), 1u);
    for (const std::string& name : names_in(folder)) {
        EXPECT_NE(name.rfind(".copy-", 0), 0u) << name << " left behind";
    }
}

// Keys as scripted; a signal that ends the run comes once `ending` is set.
class EndingBackend : public test::ScriptedBackend {
  public:
    using test::ScriptedBackend::ScriptedBackend;
    bool ending() override { return ending_now; }
    bool ending_now = false;
};

// A signal that ends the run while a large file is copied: the copy is given up at once and
// removed, and nothing is written.
TEST_F(Backups, AnEndingSignalAbandonsTheCopyAndTheSave) {
    const fs::path save = dir.path / "LARGE.SAV";
    const Bytes before = test::patterned_save(32u << 20);
    test::write_file(save, before);
    test::reset_machine();
    EndingBackend backend({host::plain_key('x')});
    host::use_backend(&backend);
    character::save_path = save.string();
    ASSERT_TRUE(character::load_character());
    ++character::character_fields[0];
    const auto writes_made = [] {
        const auto& calls = test::save_calls_named();
        return std::count(calls.begin(), calls.end(), "write");
    };
    long writes_when_ended = 0;
    // Just before the copy's first write, after the source's.
    test::before_save_call("write", 2, [&] {
        backend.ending_now = true;
        writes_when_ended = writes_made();
    });
    bool stored = true;
    try {
        stored = flow::store_character();
    } catch (const test::ScriptExhausted&) {
        ADD_FAILURE() << "ran out of keys";
    }
    host::use_backend(nullptr);
    EXPECT_FALSE(stored);
    EXPECT_EQ(test::save_actions_waiting(), 0);
    EXPECT_EQ(writes_made(), writes_when_ended + 1) << "given up before the next piece";
    EXPECT_EQ(test::read_file(save), before);
    EXPECT_TRUE(copies_of(save).empty());
    for (const std::string& name : names_in(character::backup_folder_of(save.string()))) {
        EXPECT_NE(name.rfind(".copy-", 0), 0u) << name << " left behind";
    }
    const auto frames = backend.key_frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NE(message_text(frames[0].screen).find("The program is ending."), std::string::npos)
        << message_text(frames[0].screen);
}

// The backups folder is the user's alone: made 0700, set to 0700 when it is open to others, and
// refused when it belongs to another user.
TEST_F(Backups, TheFolderIsPrivateToTheUser) {
    const fs::path save = dir.path / "PARTY.SAV";
    test::write_file(save, test::patterned_save());
    const fs::path root = state.path / "fenedit" / "backups";
    fs::create_directories(root);
    fs::permissions(root, fs::perms::all);
    ASSERT_TRUE(save_once(save).stored);
    const fs::path folder = character::backup_folder_of(save.string());
    EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

    if (::geteuid() != 0) GTEST_SKIP() << "skipped: giving a folder to another user needs root";
    character::forget_backups();
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    const Bytes before = test::read_file(save);
    const Run run = save_once(save);
    EXPECT_FALSE(run.stored);
    EXPECT_NE(run.told.find("Its folder is not yours."), std::string::npos) << run.told;
    EXPECT_EQ(test::read_file(save), before);
}

TEST(BackupFolder, FollowsXdgStateHomeOrTheHomeOrThePasswordDatabasesHome) {
    const test::ScopedEnv state_home("XDG_STATE_HOME", "/state/here"),
        home("HOME", "/home/someone");
    EXPECT_EQ(character::backup_folder(), "/state/here/fenedit/backups");
    setenv("XDG_STATE_HOME", "relative", 1);
    EXPECT_EQ(character::backup_folder(), "/home/someone/.local/state/fenedit/backups");
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(character::backup_folder(), "/home/someone/.local/state/fenedit/backups");
    // Neither set: the home the password database gives the user.
    unsetenv("HOME");
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(character::backup_folder(),
              std::string(user->pw_dir) + "/.local/state/fenedit/backups");
}

}  // namespace
