// The save file on Windows, on wine's file system: every unusable kind of file is told apart,
// and a usable one is read and overwritten where the read began.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "character/save_file.h"
#include "support/save_faults.h"
#include "support/temp_directory.h"

namespace {

using character::SaveFailure;
using character::SaveFile;
using test::SaveFault;

// Binary mode keeps Windows from turning line ends into others. A file that cannot be opened gives
// an empty string, so a comparison with the expected bytes then fails.
std::string bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The least size asked for below is 10: nine bytes are one too few, while the files of 20 are long
// enough that only their attribute or another handle can make them unusable.
TEST(WindowsSaveFile, UnusableFilesAreToldApartAndLeftAlone) {
    const test::TempDir dir;
    dir.make_file("SHORT.SAV", std::string(9, 'x'));
    dir.make_file("LOCKED.SAV", std::string(20, 'x'));
    dir.make_file("BUSY.SAV", std::string(20, 'x'));
    dir.make_directory("DIR.SAV");
    // The attribute refuses an open for writing with "access denied", a different error from the
    // sharing violation that the open handles below cause.
    ASSERT_TRUE(
        SetFileAttributesW((dir.path / "LOCKED.SAV").wstring().c_str(), FILE_ATTRIBUTE_READONLY));
    // Another program holding it open, as the game may.
    const HANDLE busy = CreateFileW((dir.path / "BUSY.SAV").wstring().c_str(), GENERIC_READ, 0,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW tells failure by INVALID_HANDLE_VALUE, not by null. The share mode of 0 refuses
    // any other open for reading or writing until this handle is closed.
    ASSERT_NE(busy, INVALID_HANDLE_VALUE);
    // One that lets others read it but not write it.
    dir.make_file("READERS.SAV", std::string(20, 'x'));
    // An open for reading alone would pass here, so in_use comes out only if the file is opened
    // for writing from the start.
    const HANDLE readers =
        CreateFileW((dir.path / "READERS.SAV").wstring().c_str(), GENERIC_READ, FILE_SHARE_READ,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(readers, INVALID_HANDLE_VALUE);
    struct Case {
        const char* name;
        SaveFailure failure;
    };
    // Windows has separate errors for a missing file and for a missing folder on the way to it;
    // both must come out as missing.
    for (const auto [name, failure] : {
             Case{"GONE.SAV", SaveFailure::missing},
             Case{"NODIR\\GONE.SAV", SaveFailure::missing},
             Case{"DIR.SAV", SaveFailure::not_regular},
             Case{"SHORT.SAV", SaveFailure::too_short},
             Case{"LOCKED.SAV", SaveFailure::not_permitted},
             Case{"BUSY.SAV", SaveFailure::in_use},
             Case{"READERS.SAV", SaveFailure::in_use},
         }) {
        SaveFile file(dir.path.string() + "\\" + name, 10);
        EXPECT_EQ(file.failure(), failure) << name;
        // Closing gives back the failure met at the open and does not replace it with none.
        EXPECT_EQ(file.close(), failure) << name;
    }
    CloseHandle(busy);
    CloseHandle(readers);
    // Windows does not delete a read-only file, so the attribute is taken off before the folder is
    // cleared away.
    SetFileAttributesW((dir.path / "LOCKED.SAV").wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(bytes_of(dir.path / "SHORT.SAV"), std::string(9, 'x'));
    EXPECT_EQ(bytes_of(dir.path / "LOCKED.SAV"), std::string(20, 'x'));
}

// Bytes another program has locked cannot be read: the file is in use, not unreadable.
TEST(WindowsSaveFile, LockedBytesAreInUse) {
    const test::TempDir dir;
    dir.make_file("PARTY.SAV", std::string(20, 'x'));
    // Sharing both reading and writing lets the second open through, so that only the byte lock
    // below stands in the way.
    const HANDLE holder = CreateFileW(
        (dir.path / "PARTY.SAV").wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // The zeroed structure starts the lock at offset 0; with a length of 20 it covers bytes 0 to
    // 19, the whole file.
    OVERLAPPED at{};
    ASSERT_TRUE(
        LockFileEx(holder, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 20, 0, &at));
    SaveFile file(dir.path.string() + "\\PARTY.SAV", 10);
    std::array<std::uint8_t, 4> bytes{};
    // Windows enforces the lock against other handles of the same process too. The failed read is
    // kept in the object and asked for afterwards.
    file.read(bytes);
    EXPECT_EQ(file.failure(), SaveFailure::in_use);
    EXPECT_STREQ(character::describe(file.close()), "It is in use by another program.");
    // The unlock must name the same start and length as the lock.
    UnlockFileEx(holder, 0, 20, 0, &at);
    CloseHandle(holder);
}

// "Z:PARTY.SAV" while the current folder is on another drive: the file in Z:'s current folder,
// which the environment's "=Z:" keeps, as cmd sets it; that folder is where the file's links
// are checked against, not the current folder of the current drive.
TEST(WindowsSaveFile, ADriveRelativeNameIsInItsDrivesCurrentFolder) {
    const test::TempDir dir;
    dir.make_file("PARTY.SAV", "0123456789abcdefghij");
    const std::wstring folder = dir.path.wstring();
    // The first two characters serve as the drive below, which holds only for a path that begins
    // with a drive letter.
    ASSERT_EQ(folder[1], L':') << dir.path;
    const std::wstring drive = folder.substr(0, 2);
    // For a folder on Z: this is the root of C:, and for one on C: the root of Z:, so the current
    // drive is never the file's own.
    const std::wstring other = drive == L"C:" || drive == L"c:" ? L"Z:\\" : L"C:\\";
    std::wstring before(MAX_PATH, L'\0');
    // The call returns the length without the closing null, and the buffer is cut to it.
    before.resize(GetCurrentDirectoryW(MAX_PATH, before.data()));
    ASSERT_TRUE(SetEnvironmentVariableW((L"=" + drive).c_str(), folder.c_str()));
    ASSERT_TRUE(SetCurrentDirectoryW(other.c_str()));
    {
        // Taking two characters and adding no backslash gives a name like "Z:PARTY.SAV", relative
        // to that drive's folder rather than its root.
        SaveFile file(std::string(dir.path.string(), 0, 2) + "PARTY.SAV", 10);
        std::array<std::uint8_t, 4> bytes{};
        file.skip(2);
        file.read(bytes);
        EXPECT_EQ(file.close(), SaveFailure::none);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "2345");
    }
    // The current folder and the environment belong to the whole process, so both are put back for
    // the tests that follow; a null value removes the variable.
    SetCurrentDirectoryW(before.c_str());
    SetEnvironmentVariableW((L"=" + drive).c_str(), nullptr);
}

TEST(WindowsSaveFile, ReadsSkipsAndOverwritesWhereTheReadBegan) {
    const test::TempDir dir;
    dir.make_file("PARTY.SAV", "0123456789abcdefghij");
    const std::string path = dir.path.string() + "\\PARTY.SAV";
    {
        // The file holds exactly the 20 bytes asked for: the least size itself is accepted.
        SaveFile file(path, 20);
        ASSERT_EQ(file.failure(), SaveFailure::none);
        std::array<std::uint8_t, 3> read{};
        file.skip(4);
        file.read(read);
        EXPECT_EQ(std::string(read.begin(), read.end()), "456");
        const std::array<std::uint8_t, 3> written = {'X', 'Y', 'Z'};
        // The read of bytes 4 to 6 left off at 7, yet the write must land on 4 again, or "789"
        // would be lost instead of "456".
        EXPECT_EQ(file.overwrite(written), 3);
        std::array<std::uint8_t, 3> again{};
        EXPECT_TRUE(file.read_again(again));
        EXPECT_EQ(std::string(again.begin(), again.end()), "XYZ");
        EXPECT_TRUE(file.sync());
        EXPECT_NE(file.identity(), character::FileIdentity{});
        EXPECT_EQ(file.close(), SaveFailure::none);
    }
    EXPECT_EQ(bytes_of(dir.path / "PARTY.SAV"), "0123XYZ789abcdefghij");
}

// A save more than 300 characters from the drive's root is read and written like any other.
TEST(WindowsSaveFile, ASaveOnAPathOfThreeHundredCharactersIsWritten) {
    const test::TempDir dir;
    // Each turn of the loop adds a separator and 40 letters, which takes the path past the 260 of
    // MAX_PATH while each added name stays well under the limit of 255.
    std::filesystem::path deep = dir.path;
    while (deep.wstring().size() < 300) deep /= std::string(40, 'd');
    std::filesystem::create_directories(deep);
    const std::filesystem::path save = deep / "PARTY.SAV";
    // The unnamed stream is closed at the end of this statement, so the bytes are written out and
    // no handle is left when the save is opened.
    std::ofstream(save, std::ios::binary) << "0123456789";
    {
        SaveFile file(save.string(), 10);
        ASSERT_EQ(file.failure(), SaveFailure::none) << save.string().size();
        file.skip(2);
        std::array<std::uint8_t, 2> read{};
        file.read(read);
        EXPECT_EQ(std::string(read.begin(), read.end()), "23");
        const std::array<std::uint8_t, 2> written = {'A', 'B'};
        EXPECT_EQ(file.overwrite(written), 2);
        EXPECT_EQ(file.close(), SaveFailure::none);
    }
    EXPECT_EQ(bytes_of(save), "01AB456789");
}

TEST(WindowsSaveFile, TheSameFileHasTheSameIdentityAndAnotherOneAnother) {
    const test::TempDir dir;
    dir.make_file("A.SAV", std::string(10, 'a'));
    dir.make_file("B.SAV", std::string(10, 'b'));
    // The file is opened anew at each call, so equal identities must come from the file and not
    // from the handle. Both files have the same size, which therefore cannot tell them apart.
    const auto identity = [&](const char* name) {
        SaveFile file(dir.path.string() + "\\" + name, 10);
        EXPECT_EQ(file.failure(), SaveFailure::none) << name;
        return file.identity();
    };
    const character::FileIdentity a = identity("A.SAV");
    EXPECT_NE(a, character::FileIdentity{});
    EXPECT_EQ(identity("A.SAV"), a);
    EXPECT_NE(identity("B.SAV"), a);
}

// Each call of a pass fails in turn: the pass tells so and leaves the file old or new, while an
// interrupted call is made again. Closing is not, since the handle is gone either way.
TEST(WindowsSaveFile, AFaultAtAnyCallIsToldAndAnInterruptedOneIsMadeAgain) {
    const test::TempDir dir;
    const std::string old_bytes = "0123456789abcdefghij", new_bytes = "0123XYZ789abcdefghij";
    // The old bytes are put back first, so no pass builds on what an earlier one left.
    const auto pass = [&] {
        dir.make_file("PARTY.SAV", old_bytes);
        SaveFile file(dir.path.string() + "\\PARTY.SAV", 20);
        std::array<std::uint8_t, 3> read{};
        file.skip(4);
        file.read(read);
        const std::array<std::uint8_t, 3> written = {'X', 'Y', 'Z'};
        const bool whole = file.overwrite(written) == 3;
        // The close stands first so that it is made even after a failed write. No sync is asked
        // for here: the one in the list below comes from closing a written file.
        return file.close() == SaveFailure::none && whole;
    };
    // Calls are counted from 1, so 0 strikes none of them and this pass shows the calls of a clean
    // save.
    test::inject_save_fault(0, SaveFault::io_error);
    ASSERT_TRUE(pass());
    const int calls = test::save_calls_made();
    const std::vector<std::string> expected = {"open", "status", "seek", "read",
                                               "seek", "write",  "sync", "close"};
    ASSERT_EQ(test::save_calls_named(), expected);
    for (const SaveFault fault :
         {SaveFault::no_space, SaveFault::io_error, SaveFault::interrupted}) {
        for (int nth = 1; nth <= calls; ++nth) {
            const std::string trace = "fault " + std::to_string(static_cast<int>(fault)) +
                                      " at call " + std::to_string(nth);
            test::inject_save_fault(nth, fault);
            const bool ended_well = pass();
            EXPECT_EQ(test::save_faults_struck(), 1) << trace;
            // With eight calls, an interruption at 1 to 7 ends well; at 8, the close, it does not,
            // nor does any other fault at any call.
            EXPECT_EQ(ended_well, fault == SaveFault::interrupted && nth < calls) << trace;
            const std::string after = bytes_of(dir.path / "PARTY.SAV");
            // After a failure either content will do, as a failing close comes when the new bytes
            // are already written; a mixture never will.
            EXPECT_TRUE(after == old_bytes || after == new_bytes) << trace << ": " << after;
            if (ended_well) {
                EXPECT_EQ(after, new_bytes) << trace;
            }
        }
    }
    test::inject_save_fault(0, SaveFault::io_error);
}

}  // namespace
