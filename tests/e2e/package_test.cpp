// The release files scripts/package makes: made twice from scratch with the same
// SOURCE_DATE_EPOCH they are the same bytes, SHA256SUMS holds them all, and the Debian package
// holds the program, its gzipped manual page, the shells' completion scripts, the copyright and
// the changelog; the tar.gz carries the scripts too. A folder it made
// is made again on the next run; a folder of anyone else's it leaves alone.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/fenedit_e2e.h"
#include "e2e/process.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Runs the packaging script twice, each time with its own output and work directory inside one
// scratch directory. The first output is then compared with the second, name by name and byte by
// byte. The checks after that read the first output alone: sha256sum goes over its checksums and
// dpkg-deb lists the package's files and control fields. Both runs have to succeed before anything
// is compared.
const fs::path source_dir = FENEDIT_SOURCE_DIR;

// The variables go in through env because RunOptions can only take variables away from the child.
// The epoch is the same for both runs, while each run gets its own work directory, so the second
// cannot pick up what the first one built.
ProcessResult package(const fs::path& out, const fs::path& work) {
    RunOptions options;
    options.timeout = 900s;  // three builds of the program on a loaded machine
    return run_process(
        {"env", "SOURCE_DATE_EPOCH=1798070400", "FENEDIT_PACKAGE_WORK=" + work.string(),
         (source_dir / "scripts/package").string(), out.string()},
        options);
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The names of the files in `dir` but hidden ones, such as the script's marker.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with('.')) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Package, TwoRunsGiveTheSameFiles) {
    test::TempDir scratch;
    const fs::path first = scratch.path / "first", second = scratch.path / "second";
    const ProcessResult one = package(first, scratch.path / "work1");
    ASSERT_EQ(one.exit_status, 0) << one.out << one.err;
    const ProcessResult two = package(second, scratch.path / "work2");
    ASSERT_EQ(two.exit_status, 0) << two.out << two.err;

    const std::vector<std::string> names = names_in(first);
    EXPECT_EQ(names, names_in(second));
    const std::string deb = "fenedit_" FENEDIT_VERSION "_amd64.deb";
    const std::string tarball = "fenedit-" FENEDIT_VERSION "-linux-x86_64.tar.gz";
    for (const std::string& wanted : {deb, tarball, std::string("SHA256SUMS")}) {
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
    }
    for (const std::string& name : names) {
        EXPECT_EQ(file_bytes(first / name), file_bytes(second / name)) << name << " differs";
    }

    RunOptions in_first;
    in_first.working_dir = first;
    const ProcessResult sums = run_process({"sha256sum", "--check", "SHA256SUMS"}, in_first);
    EXPECT_EQ(sums.exit_status, 0) << sums.out << sums.err;
    EXPECT_EQ(std::count(sums.out.begin(), sums.out.end(), '\n'),
              static_cast<long>(names.size()) - 1);

    const ProcessResult contents = run_process({"dpkg-deb", "--contents", (first / deb).string()});
    ASSERT_EQ(contents.exit_status, 0) << contents.err;
    for (const char* path :
         {"./usr/bin/fenedit\n", "./usr/share/man/man1/fenedit.1.gz\n",
          "./usr/share/doc/fenedit/copyright\n", "./usr/share/doc/fenedit/changelog.gz\n",
          "./usr/share/bash-completion/completions/fenedit\n",
          "./usr/share/zsh/vendor-completions/_fenedit\n",
          "./usr/share/fish/vendor_completions.d/fenedit.fish\n"}) {
        EXPECT_NE(contents.out.find(path), std::string::npos) << path << " not in\n"
                                                              << contents.out;
    }
    const ProcessResult listed = run_process({"tar", "-tzf", (first / tarball).string()});
    ASSERT_EQ(listed.exit_status, 0) << listed.err;
    const std::string folder = "fenedit-" FENEDIT_VERSION "-linux-x86_64/";
    for (const char* path : {"fenedit", "fenedit.1", "completions/fenedit.bash",
                             "completions/_fenedit", "completions/fenedit.fish"}) {
        EXPECT_NE(listed.out.find(folder + path + "\n"), std::string::npos) << path << " not in\n"
                                                                            << listed.out;
    }
    const ProcessResult control =
        run_process({"dpkg-deb", "--field", (first / deb).string(), "Section", "Depends"});
    EXPECT_NE(control.out.find("Section: utils"), std::string::npos) << control.out;
    EXPECT_NE(control.out.find("libc6"), std::string::npos) << "not on the shared C library";

    // Its own folder again, with a file an earlier run left: made afresh, the same files.
    write_text(first / "left.txt", "x");
    const ProcessResult again = package(first, scratch.path / "work1");
    ASSERT_EQ(again.exit_status, 0) << again.out << again.err;
    EXPECT_EQ(names_in(first), names);
    for (const std::string& name : names) {
        EXPECT_EQ(file_bytes(first / name), file_bytes(second / name)) << name << " differs";
    }
}

TEST(Package, AFolderItDidNotMakeIsLeftAlone) {
    // A copy of the script in a tree of its own, which it takes for the source tree: a script
    // that deleted what it was given would delete only the test's folders.
    test::TempDir scratch;
    const fs::path tree = scratch.path / "tree";
    fs::create_directories(tree / "scripts");
    for (const char* name : {"scripts/package", "scripts/deps.sh", "CMakeLists.txt"}) {
        fs::copy_file(source_dir / name, tree / name);
    }
    const fs::path mine = scratch.path / "mine", work = scratch.path / "work";
    fs::create_directories(mine / "inner");
    write_text(mine / "notes.txt", "n");
    write_text(mine / "inner" / "more.txt", "m");
    const fs::path fresh = scratch.path / "fresh";
    struct Case {
        fs::path out, work;
    };
    for (const Case& c : {
             Case{mine, work},
             Case{fresh, mine},
             Case{".", work},  // the tree the script runs in
             Case{mine / "notes.txt", work},
         }) {
        SCOPED_TRACE(c.out.string() + " " + c.work.string());
        const ProcessResult ran =
            run_process({"env", "FENEDIT_PACKAGE_WORK=" + c.work.string(),
                         (tree / "scripts/package").string(), c.out.string()});
        EXPECT_NE(ran.exit_status, 0);
        EXPECT_NE(ran.err.find("package: "), std::string::npos) << ran.err;
        EXPECT_EQ(file_bytes(mine / "notes.txt"), "n");
        EXPECT_EQ(file_bytes(mine / "inner" / "more.txt"), "m");
        EXPECT_TRUE(fs::exists(tree / "CMakeLists.txt"));
        EXPECT_FALSE(fs::exists(fresh)) << "nothing is made before both folders are checked";
        EXPECT_FALSE(fs::exists(work));
    }
}

}  // namespace
}  // namespace e2e
