// What the tests of fenedit.exe under wine share: the test run's prefix, this machine's paths as
// wine names them, and sample saves made by make_samples.exe in a folder of the test's own.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "e2e/process.h"
#include "e2e/tmux_session.h"
#include "support/temp_directory.h"

namespace wine {

// Wine's first program in a fresh prefix starts slowly.
constexpr std::chrono::seconds first_start{90};

// The test run's wine prefix, which ctest makes for it (wine-run --start); empty without one.
std::filesystem::path prefix();

// A path of this machine as wine names it on its drive Z:.
std::string on_drive_z(const std::filesystem::path& path);

// All of a file's bytes.
std::string bytes_of(const std::filesystem::path& path);

// make_samples.exe run on `folder`, named as wine names it.
e2e::ProcessResult make_samples(const std::string& folder);

// The sample saves in a temporary folder, for the object's life.
class SampleSaves {
  public:
    SampleSaves();
    // Why the saves are not there (no prefix, make_samples.exe failed); empty when they are.
    const std::string& problem() const { return problem_; }
    const std::filesystem::path& path() const { return folder_.path; }
    // fenedit.exe under wine started in the folder.
    e2e::SessionOptions fenedit_session() const;

  private:
    test::TempDir folder_;
    std::string problem_;
};

}  // namespace wine
