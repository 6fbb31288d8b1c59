// The commands of fenedit.exe under wine: dump, set, backups and restore on a save file whose
// name needs UTF-16, checked byte by byte from this side; a file another program holds open; a
// drive-relative name; get and diff of a read-only save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "support/temp_directory.h"
#include "wine_run.h"

namespace {

namespace fs = std::filesystem;

using wine::bytes_of;
using wine::on_drive_z;

TEST(WineCommands, DumpAndSetOnAFolderOfUnicodeName) {
    const test::TempDir top;
    const e2e::RunOptions slow{{}, {}, wine::first_start};
    ASSERT_EQ(wine::make_samples(on_drive_z(top.path)).exit_status, 0);
    // Names that the ANSI code page cannot hold; a name of its own, so that its backups are too.
    const fs::path folder = top.path / "Sävé Ωs";
    fs::create_directory(folder);
    const fs::path save = folder / "Пäрty.SAV";
    fs::copy_file(top.path / "PARTY1.SAV", save);
    const std::string file = on_drive_z(save);
    const std::string before = bytes_of(save);
    ASSERT_GT(before.size(), 2181u);

    const e2e::ProcessResult dump =
        e2e::run_process({WINE_RUN, FENEDIT_EXE, "dump", file, "--member", "2"}, slow);
    ASSERT_EQ(dump.exit_status, 0) << dump.err;
    EXPECT_EQ(dump.out.find('\r'), std::string::npos) << "standard output passes bytes as they are";
    EXPECT_NE(dump.out.find("\"format\": \"fenedit-party\""), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("\"2\": {"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("\"stealth\": "), std::string::npos) << dump.out;

    const e2e::ProcessResult set = e2e::run_process(
        {WINE_RUN, FENEDIT_EXE, "set", file, "2", "stealth=50", "nickname=Ålf"}, slow);
    ASSERT_EQ(set.exit_status, 0) << set.err;
    std::string expected = before;
    expected[965 + 104] = 50;                      // member 2's Stealth
    expected.replace(965 + 44, 4, "\x8Flf\0", 4);  // its nickname, Å in code page 437
    EXPECT_EQ(bytes_of(save), expected);

    const e2e::ProcessResult refused =
        e2e::run_process({WINE_RUN, FENEDIT_EXE, "set", file, "2", "age=150"}, slow);
    EXPECT_EQ(refused.exit_status, 1);
    EXPECT_NE(refused.err.find("age: 150 is out of range"), std::string::npos) << refused.err;
    EXPECT_EQ(bytes_of(save), expected);

    const e2e::ProcessResult get =
        e2e::run_process({WINE_RUN, FENEDIT_EXE, "get", file, "2", "nickname"}, slow);
    EXPECT_EQ(get.out, "Ålf\n");

    // The set kept the file as it was; restore puts that back whole, by a file moved over it.
    const e2e::ProcessResult listed =
        e2e::run_process({WINE_RUN, FENEDIT_EXE, "backups", file}, slow);
    ASSERT_EQ(listed.exit_status, 0) << listed.err;
    EXPECT_NE(listed.out.find("Пäрty.SAV."), std::string::npos) << listed.out;
    // Another spelling of the same path, "/" for "\\" and the drive in small letters, has the
    // same copies.
    std::string spelled = file;
    std::replace(spelled.begin(), spelled.end(), '\\', '/');
    spelled[0] = 'z';
    const e2e::ProcessResult respelled =
        e2e::run_process({WINE_RUN, FENEDIT_EXE, "backups", spelled}, slow);
    EXPECT_EQ(respelled.out, listed.out) << respelled.err;
    // The fixed temporary name of an earlier build, left by a run that was killed, blocks nothing.
    std::ofstream(folder / "Пäрty.SAV.fenedit-new", std::ios::binary) << "left";
    const e2e::ProcessResult restored =
        e2e::run_process({WINE_RUN, FENEDIT_EXE, "restore", "--no-backup", file}, slow);
    ASSERT_EQ(restored.exit_status, 0) << restored.err;
    EXPECT_EQ(bytes_of(save), before);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left beside it";
}

// Another program holds the file: not sharing it at all, or sharing it only with readers. A
// command that needs what is not shared says so and ends with 3; one that only reads a file
// shared with readers reads it. The file is left as it was.
TEST(WineCommands, AFileHeldByAnotherProgramIsInUse) {
    const test::TempDir top;
    const e2e::RunOptions slow{{}, {}, wine::first_start};
    ASSERT_EQ(wine::make_samples(on_drive_z(top.path)).exit_status, 0);
    const fs::path save = top.path / "PARTY1.SAV";
    const std::string file = on_drive_z(save), before = bytes_of(save);
    for (const char* sharing : {"none", "read"}) {
        for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
                 {"dump", file}, {"get", file, "1", "age"}, {"set", file, "1", "age=30"}}) {
            SCOPED_TRACE(std::string(sharing) + " " + command[0]);
            std::vector<std::string> argv = {WINE_RUN, WINE_HELPER_EXE,        "hold", sharing,
                                             file,     on_drive_z(FENEDIT_EXE)};
            argv.insert(argv.end(), command.begin(), command.end());
            const e2e::ProcessResult held = e2e::run_process(argv, slow);
            const bool reads = command[0] != "set" && std::string(sharing) == "read";
            EXPECT_EQ(held.exit_status, reads ? 0 : 3) << held.err;
            if (reads) {
                EXPECT_EQ(held.err, "");
            } else {
                EXPECT_NE(held.err.find("PARTY1.SAV: It is in use by another program."),
                          std::string::npos)
                    << held.err;
            }
            EXPECT_EQ(bytes_of(save), before);
        }
    }
}

// "Z:PARTY1.SAV" from a shell whose current drive is C: the file in Z:'s current folder.
TEST(WineCommands, ADriveRelativeNameIsInItsDrivesCurrentFolder) {
    const test::TempDir top;
    const e2e::RunOptions slow{{}, {}, wine::first_start};
    ASSERT_EQ(wine::make_samples(on_drive_z(top.path)).exit_status, 0);
    const e2e::ProcessResult got = e2e::run_process(
        {WINE_RUN, "cmd", "/c",
         "cd /d " + on_drive_z(top.path) + "&& cd /d C:\\&& " + on_drive_z(FENEDIT_EXE) +
             " get Z:PARTY1.SAV 1 age&& " + on_drive_z(FENEDIT_EXE) +
             " set Z:PARTY1.SAV 1 age=30&& " + on_drive_z(FENEDIT_EXE) + " get Z:PARTY1.SAV 1 age"},
        slow);
    EXPECT_EQ(got.exit_status, 0) << got.err;
    EXPECT_EQ(got.out, "27\n30\n") << got.err;
}

// A read-only file, as Windows marks one (wine from a file no one may write): the commands that
// only read work on it, and set says why it may not, with exit 4.
TEST(WineCommands, AReadOnlySaveIsReadButNotWritten) {
    const test::TempDir top;
    const e2e::RunOptions slow{{}, {}, wine::first_start};
    ASSERT_EQ(wine::make_samples(on_drive_z(top.path)).exit_status, 0);
    const fs::path save = top.path / "LOCKED.SAV";
    fs::copy_file(top.path / "PARTY1.SAV", save);
    fs::permissions(save, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string file = on_drive_z(save), other = on_drive_z(top.path / "PARTY2.SAV");
    const std::string before = bytes_of(save);

    const e2e::ProcessResult get =
        e2e::run_process({WINE_RUN, FENEDIT_EXE, "get", file, "1", "nickname"}, slow);
    EXPECT_EQ(get.exit_status, 0) << get.err;
    EXPECT_EQ(get.out, "Aldo\n");
    const e2e::ProcessResult same = e2e::run_process(
        {WINE_RUN, FENEDIT_EXE, "diff", file, on_drive_z(top.path / "PARTY1.SAV")}, slow);
    EXPECT_EQ(same.exit_status, 0) << same.err;
    EXPECT_EQ(same.out, "");
    const e2e::ProcessResult differs =
        e2e::run_process({WINE_RUN, FENEDIT_EXE, "diff", file, other}, slow);
    EXPECT_EQ(differs.exit_status, 1) << differs.err;
    EXPECT_EQ(differs.out.find("members.1.nickname: \"Aldo\" -> \""), 0u) << differs.out;

    const e2e::ProcessResult set =
        e2e::run_process({WINE_RUN, FENEDIT_EXE, "set", file, "1", "age=30"}, slow);
    EXPECT_EQ(set.exit_status, 4) << set.err;
    EXPECT_NE(set.err.find("LOCKED.SAV: Not written: The file may not be changed."),
              std::string::npos)
        << set.err;
    EXPECT_EQ(bytes_of(save), before);
}

}  // namespace
