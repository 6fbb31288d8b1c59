// Commands on strings, and a state folder per test.
#include "support/command_run.h"

#include <stdlib.h>

#include <cstdio>

#include "character/backup.h"
#include "commands/commands.h"
#include "host/directory.h"

namespace test {
namespace {

// Where the backups' folder is, on each system.
#ifdef _WIN32
constexpr const char* state_home = "LOCALAPPDATA";
#else
constexpr const char* state_home = "XDG_STATE_HOME";
#endif

void put_state_home(const std::string& value) {
#ifdef _WIN32
    ::_putenv_s(state_home, value.c_str());
#else
    ::setenv(state_home, value.c_str(), 1);
#endif
}

}  // namespace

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
    const char* home = std::getenv(state_home);
    outer_ = home == nullptr ? "" : home;
    put_state_home(state_.inside());
    character::forget_backups();
}

OwnBackups::~OwnBackups() {
    put_state_home(outer_);
    character::forget_backups();
}

std::string OwnBackups::folder() const {
    return state_.inside(std::string("fenedit") + host::path_separator + "backups");
}

}  // namespace test
