// Running the binaries under test as child processes, without a shell and without the caller's
// terminal.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace e2e {

struct ProcessResult {
    int exit_status = -1;  // the exit code, or 128 + the signal that ended it
    bool timed_out = false;
    std::string out;  // standard output
    std::string err;  // standard error
};

struct RunOptions {
    std::filesystem::path working_dir;         // empty: the test's own
    std::vector<std::string> unset_env;        // variables the child does not inherit
    std::chrono::milliseconds timeout{10000};  // then the child is killed
};

// Runs argv (looked up on PATH) with standard input from /dev/null and standard output and
// error into pipes. A program that cannot be started ends with 127.
ProcessResult run_process(const std::vector<std::string>& argv, const RunOptions& options = {});

// The first child process of `parent`, or 0 when it has none.
int child_of(int parent);

}  // namespace e2e
