// A command run in the test's process, on text streams, with backups of its own.
#pragma once

#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace test {

struct Ran {
    int status;
    std::string out, err;
};

// `arguments` begin with the command's name; `input` is its standard input.
Ran run_command(const std::vector<std::string>& arguments, const std::string& input = "");

// The same in a child process that has become the user `user` (the test runs as root; POSIX
// only).
Ran run_command_as(unsigned user, const std::vector<std::string>& arguments,
                   const std::string& input = "");

// For its life, backups go to a state folder of its own and none is known to be made yet.
class OwnBackups {
  public:
    OwnBackups();
    ~OwnBackups();
    OwnBackups(const OwnBackups&) = delete;
    OwnBackups& operator=(const OwnBackups&) = delete;
    // The backups folder.
    std::string folder() const;

  private:
    TempDir state_;
    std::string outer_;
};

}  // namespace test
