// The install and the Debian package a packager makes from this build tree: the program and
// its manual page, and the page renders without a warning.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/fenedit_e2e.h"
#include "e2e/process.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Installs and packages the finished build tree as a packager would, with cmake and cpack run as
// child processes that write into temporary directories. The first test examines the installed
// files, runs the installed program and compares its completion output with the installed scripts;
// the second opens the Debian package with dpkg-deb. ASSERT guards the steps that later ones
// depend on, while EXPECT lets the remaining checks report together. Where groff or dpkg-deb is
// absent, the part that needs it is skipped.
const fs::path build_dir = FENEDIT_BUILD_DIR;

RunOptions slow() {
    RunOptions options;
    options.timeout = 300s;  // cmake --install and cpack on a loaded machine
    return options;
}

// `command -v` is built into the shell, hence the sh. The name travels as $0, the word after the
// script, so it needs no quoting.
bool on_path(const std::string& program) {
    return run_process({"sh", "-c", "command -v \"$0\" >/dev/null", program}).exit_status == 0;
}

TEST(Install, PutsTheProgramAndItsManualPageUnderThePrefix) {
    test::TempDir prefix;
    // The --prefix option replaces the prefix configured in the build tree, so the files land in
    // the temporary directory.
    const ProcessResult install = run_process(
        {CMAKE_COMMAND, "--install", build_dir.string(), "--prefix", prefix.path.string()}, slow());
    ASSERT_EQ(install.exit_status, 0) << install.out << install.err;

    const fs::path program = prefix.path / "bin/fenedit";
    ASSERT_TRUE(fs::is_regular_file(program));
    // Being a regular file isn't enough: the user running the test must also be allowed to execute
    // it.
    EXPECT_EQ(::access(program.c_str(), X_OK), 0);
    const ProcessResult version = run_process({program.string(), "--version"});
    EXPECT_EQ(version.exit_status, 0);
    // Position 0 means the output has to begin with this line; more text may follow.
    EXPECT_EQ(version.out.find("fenedit " FENEDIT_VERSION "\n"), 0U) << version.out;
    EXPECT_TRUE(fs::is_regular_file(prefix.path / "share/doc/fenedit/LICENSE"));
    EXPECT_TRUE(fs::is_regular_file(prefix.path / "share/doc/fenedit/copyright"));

    // The completion scripts, as the program writes them.
    for (const auto& [file, shell] :
         {std::pair{"share/bash-completion/completions/fenedit", "bash"},
          {"share/zsh/vendor-completions/_fenedit", "zsh"},
          {"share/fish/vendor_completions.d/fenedit.fish", "fish"}}) {
        ASSERT_TRUE(fs::is_regular_file(prefix.path / file)) << file;
        // The expected text comes from the program just installed, so a script generated by a
        // different build shows up as a difference.
        EXPECT_EQ(file_bytes(prefix.path / file),
                  run_process({program.string(), "completion", shell}).out)
            << file;
    }

    const fs::path page = prefix.path / "share/man/man1/fenedit.1";
    ASSERT_TRUE(fs::is_regular_file(page));
    // The search runs on the roff source, not the rendered page, which is why the option names in
    // the list carry backslashes before their hyphens. Neither order nor position is checked.
    const std::string roff = file_bytes(page);
    for (const char* word :
         {".SH NAME",        ".SH SYNOPSIS",    ".SH DESCRIPTION",   ".SH OPTIONS",
          ".SH KEYS",        ".SS File picker", ".SS Party roster",  ".SS Character sheet",
          ".SS Name editor", ".SH ENVIRONMENT", "FENEDIT_COLORS",    "NO_COLOR",
          "COLORTERM",       "ESCDELAY",        ".B TERM",           "LANG",
          "LC_ALL",          "FENEDIT_CHARSET", "XDG_STATE_HOME",    ".SH EXIT STATUS",
          ".SH FILES",       ".SH EXAMPLES",    "\\-\\-no\\-backup", "\\-\\-help",
          "\\-\\-version"}) {
        EXPECT_NE(roff.find(word), std::string::npos) << "no " << word << " in the manual page";
    }

    // Stands after the checks on files and words, so those still run, and can still fail the test,
    // on a machine without groff.
    if (!on_path("groff")) GTEST_SKIP() << "groff is not installed: the page was not rendered";
    // -ww turns on all warnings and -z suppresses the formatted output. Warnings go to standard
    // error and needn't change the exit status, so both are checked.
    const ProcessResult render = run_process({"groff", "-man", "-ww", "-z", page.string()});
    EXPECT_EQ(render.exit_status, 0);
    EXPECT_EQ(render.err, "");
}

TEST(Install, TheDebianPackageHoldsTheProgramAndItsManualPage) {
    if (!on_path("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed: no package to look in";
    test::TempDir out;
    const ProcessResult pack =
        run_process({CMAKE_CPACK_COMMAND, "--config", (build_dir / "CPackConfig.cmake").string(),
                     "-G", "DEB", "-B", out.path.string()},
                    slow());
    ASSERT_EQ(pack.exit_status, 0) << pack.out << pack.err;
    std::vector<fs::path> packages;
    for (const fs::directory_entry& entry : fs::directory_iterator(out.path)) {
        // cpack can leave its working directory beside the package, so entries are picked by
        // extension.
        if (entry.path().extension() == ".deb") packages.push_back(entry.path());
    }
    // Guards packages[0] below and also rejects a build split into several packages.
    ASSERT_EQ(packages.size(), 1U) << pack.out;

    const ProcessResult contents = run_process({"dpkg-deb", "--contents", packages[0].string()});
    ASSERT_EQ(contents.exit_status, 0) << contents.err;
    // The newline ends each path in the listing, so "./usr/bin/fenedit" isn't satisfied by a
    // longer name that starts the same way.
    for (const char* file : {"./usr/bin/fenedit\n", "./usr/share/man/man1/fenedit.1\n",
                             "./usr/share/doc/fenedit/copyright\n",
                             "./usr/share/bash-completion/completions/fenedit\n",
                             "./usr/share/zsh/vendor-completions/_fenedit\n",
                             "./usr/share/fish/vendor_completions.d/fenedit.fish\n"}) {
        EXPECT_NE(contents.out.find(file), std::string::npos) << file << " not in\n"
                                                              << contents.out;
    }
    const ProcessResult fields = run_process({"dpkg-deb", "--field", packages[0].string()});
    // Here too the newline closes the value: "Package: fenedit-data" would not match.
    EXPECT_NE(fields.out.find("Package: fenedit\n"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("Version: " FENEDIT_VERSION "\n"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("Section: utils\n"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("Maintainer: the fenedit developers <fenedit@example.org>\n"),
              std::string::npos)
        << fields.out;
}

}  // namespace
}  // namespace e2e
