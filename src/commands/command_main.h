// The process's side of the commands: its arguments, standard input and output.
#pragma once

#include <string>
#include <vector>

namespace commands {

// Whether the first argument after the program's name names a command, so that the process runs
// it instead of the screens.
bool names_command(const std::vector<std::string>& arguments);

// Runs that command on the process's streams; its exit status. `arguments` are the process's,
// as process_arguments() gives them.
int command_main(std::vector<std::string> arguments);

}  // namespace commands
