#include "host/directory.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>

#include "support/directories.h"

namespace {

using host::EntryKind;

// Visits every entry and keeps the names in a map, so the order in which the system returns them
// does not matter. A name handed over twice would show only once. Whether the folder could be read
// goes to `read` when the caller gives one.
std::map<std::string, EntryKind> listing_of(const std::string& path, bool* read = nullptr) {
    std::map<std::string, EntryKind> entries;
    const bool ok = host::list_directory(path, [&](std::string_view name, EntryKind kind) {
        entries.emplace(std::string(name), kind);
        return true;
    });
    if (read != nullptr) *read = ok;
    return entries;
}

// The pattern must cover the whole name: `*` takes any number of characters, none included, and
// `?` takes exactly one. For "a.sav.sav" the star has to reach past the first ".sav" for the end
// to fit.
TEST(MatchesPattern, GlobWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    for (auto [pattern, name, matches] : {
             Case{"*.SAV", "PARTY.SAV", true},
             Case{"*.SAV", "party.sav", true},
             Case{"*.SAV", "Party.Sav", true},
             Case{"*.SAV", ".SAV", true},
             Case{"*.SAV", "party.sav.bak", false},
             Case{"*.SAV", "partysav", false},
             Case{"*.SAV", "party.sa", false},
             Case{"*.SAV", "\xc3\xa9t\xc3\xa9.sav", true},
             Case{"*.SAV", "*x.SAV", true},
             Case{"?.SAV", "A.SAV", true},
             Case{"?.SAV", "AB.SAV", false},
             Case{"?.SAV", ".SAV", false},
             Case{"A*B*C", "AxxBxxC", true},
             Case{"A*B*C", "AxxCxxB", false},
             Case{"*", "", true},
             Case{"", "", true},
             Case{"", "A", false},
             Case{"*.SAV", "a.sav.sav", true},
         }) {
        EXPECT_EQ(host::matches_pattern(pattern, name), matches) << pattern << " " << name;
    }
}

// The name has no b, so the match must fail. A matcher that tried every way to share 2000 letters
// among the stars would not finish in any useful time, and this test would hang.
TEST(MatchesPattern, NoBlowUpOnManyStars) {
    const std::string name(2000, 'a');
    EXPECT_FALSE(host::matches_pattern("*a*a*a*a*a*a*a*a*b", name));
}

#ifndef _WIN32  // links, FIFOs, sockets and devices, and "/": a drive's root has its own test
TEST(ListDirectory, KindsAfterLinksAndNothingElse) {
    test::TempDir temp{test::TempDir::moves_in};
    temp.make_file("plain.SAV");
    temp.make_directory("sub");
    temp.make_file(".hidden.SAV");
    temp.make_directory(".hiddendir");
    // Links count as what they lead to. The one to a file and the one to a folder are listed,
    // while the one to nowhere and the one to a device are left out, as are the FIFO, the socket
    // and the names that begin with a dot.
    ASSERT_EQ(symlink("plain.SAV", "to_file.SAV"), 0);
    ASSERT_EQ(symlink("sub", "to_dir"), 0);
    ASSERT_EQ(symlink("nowhere", "broken.SAV"), 0);
    ASSERT_EQ(symlink("/dev/null", "device.SAV"), 0);
    ASSERT_EQ(mkfifo("fifo.SAV", 0600), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = temp.inside("socket.SAV");
    // The address holds the path in a short fixed array. Strictly less leaves room for the final
    // zero, which is there because the structure starts zeroed.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
    // Binding is what creates the socket's entry in the folder.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    bool read = false;
    const auto entries = listing_of(temp.inside(), &read);
    close(sock);
    EXPECT_TRUE(read);
    const std::map<std::string, EntryKind> expected = {
        {"..", EntryKind::directory},     {"plain.SAV", EntryKind::file},
        {"sub", EntryKind::directory},    {"to_file.SAV", EntryKind::file},
        {"to_dir", EntryKind::directory},
    };
    EXPECT_EQ(entries, expected);
}

TEST(ListDirectory, TheRootHasNoParentEntry) {
    bool read = false;
    const auto entries = listing_of("/", &read);
    EXPECT_TRUE(read);
    EXPECT_FALSE(entries.contains(".."));
    EXPECT_FALSE(entries.contains("."));
    // Shows that the listing has entries, since the two checks above would also pass on an empty
    // one.
    EXPECT_TRUE(entries.contains("tmp") || entries.contains("usr"));
}

#endif

#ifndef _WIN32  // names of 255 bytes in a temporary folder pass Windows' 260-character paths
TEST(ListDirectory, EveryEntryOfAFolderTooBigForOneRead) {
    // Names of every length up to the longest a file system takes, 60 KB of them in all: the
    // system hands them over in many reads.
    test::TempDir temp{test::TempDir::moves_in};
    std::map<std::string, EntryKind> expected = {{"..", EntryKind::directory}};
    for (int i = 0; i < 480; ++i) {
        // The number in front keeps the names apart. The longest is made at i = 252: three digits
        // and 252 letters, 255 bytes.
        const std::string name =
            std::to_string(i) + std::string(static_cast<std::size_t>(i % 253), 'x');
        if (i % 7 == 0) {
            temp.make_directory(name);
            expected.emplace(name, EntryKind::directory);
        } else {
            temp.make_file(name);
            expected.emplace(name, EntryKind::file);
        }
    }
    bool read = false;
    EXPECT_EQ(listing_of(temp.inside(), &read), expected);
    EXPECT_TRUE(read);
}
#endif

TEST(ListDirectory, AMissingDirectoryCannotBeRead) {
    test::TempDir temp{test::TempDir::moves_in};
    // Starts as true so that the false checked below must come from the call.
    bool read = true;
    EXPECT_TRUE(listing_of(temp.inside("missing"), &read).empty());
    EXPECT_FALSE(read);
}

TEST(ListDirectory, StopsWhenTheVisitorSaysSo) {
    test::TempDir temp{test::TempDir::moves_in};
    for (const char* name : {"a", "b", "c", "d"}) temp.make_directory(name);
    int seen = 0;
    // The visitor answers true for the first entry and false for the second, so two are seen
    // although more are there. Stopping early still counts as a successful read.
    EXPECT_TRUE(host::list_directory(temp.inside(),
                                     [&](std::string_view, EntryKind) { return ++seen < 2; }));
    EXPECT_EQ(seen, 2);
}

TEST(WorkingDirectory, ReadAndSet) {
    test::TempDir temp{test::TempDir::moves_in};
    temp.make_directory("inner");
    EXPECT_EQ(host::working_directory(), temp.inside());
    ASSERT_TRUE(host::change_directory("inner"));
    EXPECT_EQ(host::working_directory(), temp.inside("inner"));
    ASSERT_TRUE(host::change_directory(".."));
    EXPECT_EQ(host::working_directory(), temp.inside());
    // A change that fails must leave the working directory where it was.
    EXPECT_FALSE(host::change_directory("missing"));
    EXPECT_EQ(host::working_directory(), temp.inside());
}

#ifndef _WIN32  // Windows removes no working directory, and tells a path of any length
TEST(WorkingDirectory, CannotBeToldOnceRemoved) {
    test::TempDir temp{test::TempDir::moves_in};
    temp.make_directory("doomed");
    ASSERT_TRUE(host::change_directory("doomed"));
    ASSERT_EQ(rmdir(temp.inside("doomed").c_str()), 0);
    // The process still stands in the removed folder, which no longer has a path to tell.
    EXPECT_EQ(host::working_directory(), std::nullopt);
    EXPECT_FALSE(host::change_directory(temp.inside("doomed")));
}

// Entered one name at a time, a folder can lie deeper than any path the system opens.
TEST(WorkingDirectory, APathTooLongForTheSystemIsNotTold) {
    test::TempDir temp{test::TempDir::moves_in};
    const std::string name(200, 'd');
    int depth = 0;
    // Each level adds 201 bytes to the path, and the loop ends once the path can no longer be
    // told. The limit of 100 levels ends it on a system that would tell any length.
    while (host::working_directory().has_value() && depth < 100) {
        ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
        ASSERT_TRUE(host::change_directory(name));
        ++depth;
    }
    // Cleared so that the value checked below comes from this one call.
    errno = 0;
    EXPECT_EQ(host::working_directory(), std::nullopt);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_GT(depth, 1);
    // The temporary directory cannot remove what lies past the limit; take it down from below.
    for (; depth > 0; --depth) {
        ASSERT_TRUE(host::change_directory(".."));
        ASSERT_EQ(rmdir(name.c_str()), 0);
    }
}

#endif

TEST(DirectorySeam, AStandInReplacesTheFileSystemAndGoesAway) {
    test::TempDir temp{test::TempDir::moves_in};
    {
        test::FakeDirectories fake;
        fake.pretended_working.emplace("/");  // g++ 12 -O3 -Wrestrict misreads assigning "/"
        fake.listings["/"] = {};
        EXPECT_EQ(host::working_directory(), "/");
        EXPECT_TRUE(listing_of("/").empty());
    }
    EXPECT_EQ(host::working_directory(), temp.inside());
}

}  // namespace
