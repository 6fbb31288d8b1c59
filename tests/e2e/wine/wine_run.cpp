// What the tests of fenedit.exe under wine share.
#include "wine_run.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace wine {

namespace fs = std::filesystem;

fs::path prefix() {
    const e2e::ProcessResult result = e2e::run_process({WINE_RUN, "--prefix"});
    std::string out = result.out;
    // Every newline goes, not just the last; one left in would become part of the path.
    out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
    return result.exit_status == 0 ? fs::path(out) : fs::path();
}

std::string on_drive_z(const fs::path& path) {
    std::string name = "Z:" + path.string();
    // An absolute /tmp/a becomes Z:\tmp\a.
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

std::string bytes_of(const fs::path& path) {
    // A file that cannot be opened gives an empty string, just as an empty file does.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

e2e::ProcessResult make_samples(const std::string& folder) {
    return e2e::run_process({WINE_RUN, MAKE_SAMPLES_EXE, folder}, {{}, {}, first_start});
}

// Failures end up in problem_ rather than a test failure, so a test must check problem() before it
// uses the saves.
SampleSaves::SampleSaves() {
    if (prefix().empty()) {
        problem_ = "no wine prefix: run this through ctest --preset windows";
        return;
    }
    const e2e::ProcessResult made = make_samples(on_drive_z(folder_.path));
    if (made.exit_status != 0) problem_ = "make_samples.exe failed: " + made.err;
}

e2e::SessionOptions SampleSaves::fenedit_session() const {
    // The folder stays a path of this machine here, while make_samples.exe gets its Z: name as an
    // argument.
    return e2e::session_options({WINE_RUN, FENEDIT_EXE}, folder_.path);
}

}  // namespace wine
