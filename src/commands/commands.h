// The commands for scripts: fenedit dump, get, set, apply, backups and restore. They read and
// write save files through the record unit and print to the caller's streams; no screen.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace commands {

// The same on every command.
enum Status : int {
    done = 0,
    refused = 1,      // a value or patch refused: nothing written
    usage = 2,        // the command line
    unusable = 3,     // FILE is not a usable save file
    not_written = 4,  // the file could not be written
    changed = 5,      // the file changed while the command ran: nothing written
};

// Where a command's text goes, and where it reads standard input from.
struct CommandIo {
    std::FILE* input = nullptr;  // standard input
    std::string out, err;
};

bool is_command(std::string_view name);

// The command whose name is fewest typing slips (a letter wrong, missing, extra, or two
// swapped) from `word`.
std::string_view nearest_command(std::string_view word);

// Every command's name and its long options, in the order --help lists them.
struct CommandOptions {
    std::string_view name;
    std::vector<std::string_view> options;
};
std::vector<CommandOptions> command_options();

// `arguments` begin with the command's name.
int run_command(const std::vector<std::string>& arguments, CommandIo& io);

}  // namespace commands
