// The directory services on Windows, on wine's file system: names from UTF-16, "\" paths, the
// hidden attribute, and a drive's root without a parent entry.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "host/directory.h"
#include "host/windows/long_path.h"
#include "host/windows/wide_text.h"
#include "support/temp_directory.h"

namespace {

using Listed = std::vector<std::pair<std::string, host::EntryKind>>;

// A sorted vector, so a name handed over twice would show up here. The order is by bytes: ".."
// first, capitals before small letters, and names that start with a byte past ASCII last. Expected
// lists must be written in that order.
Listed listing_of(const std::string& path, bool* read = nullptr) {
    Listed listed;
    const bool ok = host::list_directory(path, [&](std::string_view name, host::EntryKind kind) {
        listed.emplace_back(std::string(name), kind);
        return true;
    });
    if (read != nullptr) *read = ok;
    std::sort(listed.begin(), listed.end());
    return listed;
}

TEST(WindowsDirectories, ListsFilesAndFoldersButNotHiddenOnes) {
    const test::TempDir dir;
    dir.make_file("PARTY1.SAV", "x");
    dir.make_file("notes.txt");
    dir.make_file("SECRET.SAV");
    dir.make_directory("OLD");
    // The attribute hides this file, not its name, so it must be missing from the listing although
    // it matches the other saves in form.
    ASSERT_TRUE(
        SetFileAttributesW((dir.path / "SECRET.SAV").wstring().c_str(), FILE_ATTRIBUTE_HIDDEN));
    // A name from UTF-16 comes as UTF-8 bytes, as POSIX names do.
    const std::wstring accented = dir.path.wstring() + L"\\\u00e9t\u00e9.SAV";
    // Made through the wide call so that the name reaches the file system as UTF-16, whatever the
    // process's code page is. CREATE_NEW fails if the name is already there.
    const HANDLE made = CreateFileW(accented.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);

    bool read = false;
    EXPECT_EQ(listing_of(dir.path.string(), &read),
              (Listed{{"..", host::EntryKind::directory},
                      {"OLD", host::EntryKind::directory},
                      {"PARTY1.SAV", host::EntryKind::file},
                      {"notes.txt", host::EntryKind::file},
                      {"\xc3\xa9t\xc3\xa9.SAV", host::EntryKind::file}}));
    EXPECT_TRUE(read);
}

TEST(WindowsDirectories, ADrivesRootHasNoParentEntry) {
    const Listed root = listing_of("C:\\");
    // An empty listing would pass both counts below, so the root must first be shown to hold
    // something.
    EXPECT_FALSE(root.empty());
    EXPECT_EQ(
        std::count_if(root.begin(), root.end(), [](const auto& e) { return e.first == ".."; }), 0);
    EXPECT_EQ(std::count_if(root.begin(), root.end(), [](const auto& e) { return e.first == "."; }),
              0);
}

TEST(WindowsDirectories, AFolderThatIsNotThereCannotBeRead) {
    const test::TempDir dir;
    bool read = true;
    // The result flag starts as true, so only the call can have made it false.
    EXPECT_TRUE(listing_of(dir.path.string() + "\\missing", &read).empty());
    EXPECT_FALSE(read);
}

TEST(WindowsDirectories, TheWorkingDirectoryIsADrivePathWithBackslashes) {
    const test::TempDir dir;
    dir.make_directory("GAMES");
    const auto before = host::working_directory();
    ASSERT_TRUE(before);
    EXPECT_EQ(host::path_separator, '\\');
    ASSERT_TRUE(host::change_directory(dir.path.string()));
    ASSERT_TRUE(host::change_directory("GAMES"));
    const auto inside = host::working_directory();
    ASSERT_TRUE(inside);
    // The drive letter itself is left open, since the temporary folder may be on any drive; only
    // the colon and the backslash after it are checked.
    EXPECT_EQ(inside->substr(1, 2), ":\\") << *inside;
    EXPECT_TRUE(inside->ends_with("\\GAMES")) << *inside;
    EXPECT_EQ(inside->find('/'), std::string::npos) << *inside;
    ASSERT_TRUE(host::change_directory(".."));
    EXPECT_FALSE(host::change_directory("NOWHERE"));
    // Windows does not remove a folder that is a process's working directory, so the test has to
    // leave the temporary one before `dir` goes out of scope. It also gives the following tests
    // the directory they would have had.
    ASSERT_TRUE(host::change_directory(*before));
}

// Every failing call says why in errno, as the picker's messages read it.
TEST(WindowsDirectories, AFailingCallSaysWhyInErrno) {
    const test::TempDir dir;
    dir.make_file("PARTY1.SAV", "x");
    const std::string missing = dir.inside("MISSING"), file = dir.inside("PARTY1.SAV");
    struct Case {
        const char* what;
        // A plain function pointer, so that listing and entering share one table. The two lambdas
        // below convert to it only because they capture nothing.
        bool (*call)(const std::string&);
        std::string path;
        int error;
    };
    const auto lists = [](const std::string& path) {
        return host::list_directory(path, [](std::string_view, host::EntryKind) { return true; });
    };
    const auto enters = [](const std::string& path) { return host::change_directory(path); };
    // A path fails with ENOENT whether its last part or a folder on the way is missing, while a
    // file in a folder's place gives ENOTDIR. The last case relies on the machine having no drive
    // Q.
    for (const auto& [what, call, path, error] : {
             Case{"list a missing folder", lists, missing, ENOENT},
             Case{"list in a missing folder", lists, missing + "\\DEEPER", ENOENT},
             Case{"enter a missing folder", enters, missing, ENOENT},
             Case{"enter a file", enters, file, ENOTDIR},
             Case{"enter a drive that is not there", enters, "\\\\?\\Q:\\", ENOENT},
         }) {
        // Cleared before each call, so that an error left by the case before cannot pass for this
        // one's.
        errno = 0;
        EXPECT_FALSE(call(path)) << what;
        EXPECT_EQ(errno, error) << what;
    }
}

// The "\\?\" form is taken only by a path too long for the plain one, and shown without it.
TEST(WindowsLongPaths, TheExtendedFormOnlyForALongPath) {
    // With 300 characters the name alone is past the 260 that a plain Windows path may have.
    const std::wstring long_name(300, L'a');
    const std::wstring long_path = L"C:\\" + long_name;
    struct Case {
        std::wstring full, system, shown;
    };
    // A share's two leading backslashes give way to "\\?\UNC\", as the prefix cannot simply go in
    // front of them. A path that already has the prefix does not get a second one, and a device
    // name such as "\\.\COM1" stays as it is.
    for (const auto& [full, system, shown] : {
             Case{L"C:\\GAMES\\PARTY1.SAV", L"C:\\GAMES\\PARTY1.SAV", L"C:\\GAMES\\PARTY1.SAV"},
             Case{long_path, L"\\\\?\\" + long_path, long_path},
             Case{L"\\\\server\\share\\" + long_name, L"\\\\?\\UNC\\server\\share\\" + long_name,
                  L"\\\\server\\share\\" + long_name},
             Case{L"\\\\?\\" + long_path, L"\\\\?\\" + long_path, long_path},
             Case{L"\\\\.\\COM1", L"\\\\.\\COM1", L"\\\\.\\COM1"},
         }) {
        EXPECT_EQ(host::extended_form(full), system);
        // Starts from the system's form and not from `full`: a path given with the prefix is shown
        // without it, so the two are not always the same.
        EXPECT_EQ(host::plain_form(system), shown);
    }
}

// Only a drive, a share or a volume by its name is a root; a volume mounted in a folder is a
// folder like any other, with a parent.
TEST(WindowsDirectories, ARootIsADriveAShareOrAVolumeNotAMountedFolder) {
    struct Case {
        const wchar_t* path;
        bool root;
    };
    // A backslash at the end does not make a root: "C:\MOUNTED\" is a folder, while
    // "\\server\share" is a root with or without one. The extended forms follow the same rule once
    // the prefix is taken into account.
    for (const auto [path, root] : {
             Case{L"C:\\", true},
             Case{L"c:/", true},
             Case{L"C:\\GAMES", false},
             Case{L"C:\\MOUNTED\\", false},
             Case{L"\\\\?\\C:\\", true},
             Case{L"\\\\?\\C:\\GAMES\\FEN", false},
             Case{L"\\\\server\\share", true},
             Case{L"\\\\server\\share\\", true},
             Case{L"\\\\server\\share\\SAVES", false},
             Case{L"\\\\?\\UNC\\server\\share\\", true},
             Case{L"\\\\?\\UNC\\server\\share\\SAVES", false},
             Case{L"\\\\?\\Volume{0b1e2f3a-0000-0000-0000-100000000000}\\", true},
             Case{L"\\\\?\\Volume{0b1e2f3a-0000-0000-0000-100000000000}\\SAVES", false},
         }) {
        // The path is turned into UTF-8 for the message because the test's output stream takes
        // narrow text.
        EXPECT_EQ(host::is_root_path(path), root) << host::wide_to_utf8(path);
    }
}

// Such a name is a letter and a colon with no separator right after them, and "c:" alone is one
// too. Windows takes it from the current directory of that drive, unlike "C:\PARTY1.SAV", which
// starts at the root. "1:A.SAV" has no drive letter and "C" has no colon.
TEST(WindowsLongPaths, ADriveRelativeNameIsToldFromTheOthers) {
    struct Case {
        const wchar_t* path;
        bool drive_relative;
    };
    for (const auto [path, drive_relative] : {
             Case{L"C:PARTY1.SAV", true},
             Case{L"c:", true},
             Case{L"Z:GAMES\\FEN", true},
             Case{L"C:\\PARTY1.SAV", false},
             Case{L"C:/PARTY1.SAV", false},
             Case{L"PARTY1.SAV", false},
             Case{L"\\GAMES\\PARTY1.SAV", false},
             Case{L"\\\\server\\share\\A.SAV", false},
             Case{L"\\\\?\\C:\\A.SAV", false},
             Case{L"1:A.SAV", false},
             Case{L"C", false},
         }) {
        EXPECT_EQ(host::is_drive_relative(path), drive_relative) << host::wide_to_utf8(path);
    }
}

// A folder and a save 300 characters and more from the drive's root: listed, entered, named.
TEST(WindowsLongPaths, AFolderThreeHundredCharactersDeepIsListedAndEntered) {
    const test::TempDir dir;
    std::string deep = dir.path.string();
    // Each level adds a backslash and 40 letters, so a start of 50 characters ends at 337 after
    // seven levels. The letter comes from the length so far, and as 41 is not a multiple of 26,
    // neighbouring levels get different ones.
    while (deep.size() < 300) {
        deep += "\\" + std::string(40, static_cast<char>('a' + deep.size() % 26));
        // Made one level at a time, as the call creates only the last folder of a path. The path
        // goes through system_path because the later levels are too long for the plain form.
        ASSERT_TRUE(CreateDirectoryW(host::system_path(deep).c_str(), nullptr)) << deep.size();
    }
    const std::string save = deep + "\\PARTY1.SAV";
    const HANDLE made = CreateFileW(host::system_path(save).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);

    bool read = false;
    EXPECT_EQ(listing_of(deep, &read),
              (Listed{{"..", host::EntryKind::directory}, {"PARTY1.SAV", host::EntryKind::file}}));
    EXPECT_TRUE(read);
    const auto before = host::working_directory();
    ASSERT_TRUE(before);
    ASSERT_TRUE(host::change_directory(deep));
    // Equal to the path as it was built, so the prefix needed to enter the folder must not show in
    // the answer.
    EXPECT_EQ(host::working_directory(), deep);
    // A short relative name has to work from a deep working directory too: "." lists the same
    // parent entry and save.
    EXPECT_EQ(listing_of(".").size(), 2u);
    ASSERT_TRUE(host::change_directory(".."));
    // The parent is the path up to its last backslash, which is left out as well.
    EXPECT_EQ(host::working_directory(), deep.substr(0, deep.find_last_of('\\')));
    // Back to the start, so that the temporary folder is not in use when it is taken down.
    ASSERT_TRUE(host::change_directory(*before));
}

}  // namespace
