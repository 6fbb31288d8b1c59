// Commands on strings, and a state folder per test.
#include "support/command_run.h"

#include <stdlib.h>

#include <optional>

#include "character/backup.h"
#include "commands/commands.h"

namespace test {

Ran run_command(const std::vector<std::string>& arguments, const std::string& input) {
    commands::CommandIo io;
    // Each read hands over the whole input again; no later read reports an end.
    io.read_input = [&] { return std::optional<std::string>(input); };
    const int status = commands::run_command(arguments, io);
    return {status, io.out, io.err};
}

OwnBackups::OwnBackups() {
    // Copied into outer_ before setenv, which may invalidate the pointer getenv returned.
    const char* home = std::getenv("XDG_STATE_HOME");
    outer_ = home == nullptr ? "" : home;
    ::setenv("XDG_STATE_HOME", state_.inside().c_str(), 1);
    character::forget_backups();
}

OwnBackups::~OwnBackups() {
    ::setenv("XDG_STATE_HOME", outer_.c_str(), 1);
    // What was noted during this object's life must not carry over to the next test in the
    // process.
    character::forget_backups();
}

std::string OwnBackups::folder() const {
    return state_.inside("fenedit/backups");
}

}  // namespace test
