// The directory services on Windows, on wine's file system: names from UTF-16, "\" paths, the
// hidden attribute, and a drive's root without a parent entry.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host/directory.h"
#include "host/windows/wide_text.h"
#include "support/temp_directory.h"

namespace {

using Listed = std::vector<std::pair<std::string, host::EntryKind>>;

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
    ASSERT_TRUE(
        SetFileAttributesW((dir.path / "SECRET.SAV").wstring().c_str(), FILE_ATTRIBUTE_HIDDEN));
    // A name from UTF-16 comes as UTF-8 bytes, as POSIX names do.
    const std::wstring accented = dir.path.wstring() + L"\\\u00e9t\u00e9.SAV";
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
    EXPECT_FALSE(root.empty());
    EXPECT_EQ(
        std::count_if(root.begin(), root.end(), [](const auto& e) { return e.first == ".."; }), 0);
    EXPECT_EQ(std::count_if(root.begin(), root.end(), [](const auto& e) { return e.first == "."; }),
              0);
}

TEST(WindowsDirectories, AFolderThatIsNotThereCannotBeRead) {
    const test::TempDir dir;
    bool read = true;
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
    EXPECT_EQ(inside->substr(1, 2), ":\\") << *inside;
    EXPECT_TRUE(inside->ends_with("\\GAMES")) << *inside;
    EXPECT_EQ(inside->find('/'), std::string::npos) << *inside;
    ASSERT_TRUE(host::change_directory(".."));
    EXPECT_FALSE(host::change_directory("NOWHERE"));
    ASSERT_TRUE(host::change_directory(*before));
}

}  // namespace
