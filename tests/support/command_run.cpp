// Commands on strings, and a state folder per test.
#include "support/command_run.h"

#include <stdlib.h>

#include <cstdio>

#include "character/backup.h"
#include "commands/commands.h"

namespace test {

Ran run_command(const std::vector<std::string>& arguments, const std::string& input) {
    // Standard input is a file, as `fenedit apply < FILE` gives it.
    const TempDir dir;
    dir.make_file("input", input);
    commands::CommandIo io;
    io.input = std::fopen(dir.inside("input").c_str(), "rb");
    if (io.input == nullptr) return {-1, "", "the test's standard input could not be opened"};
    const int status = commands::run_command(arguments, io);
    std::fclose(io.input);
    return {status, io.out, io.err};
}

OwnBackups::OwnBackups() {
    const char* home = std::getenv("XDG_STATE_HOME");
    outer_ = home == nullptr ? "" : home;
    ::setenv("XDG_STATE_HOME", state_.inside().c_str(), 1);
    character::forget_backups();
}

OwnBackups::~OwnBackups() {
    ::setenv("XDG_STATE_HOME", outer_.c_str(), 1);
    character::forget_backups();
}

std::string OwnBackups::folder() const {
    return state_.inside("fenedit/backups");
}

}  // namespace test
