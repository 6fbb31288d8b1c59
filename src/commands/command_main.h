// The process's side of the commands: its arguments, standard input and output.
#pragma once

namespace commands {

// Whether argv[1] names a command, so that the process runs it instead of the screens.
bool names_command(int argc, char** argv);

// Runs the command of argv[1] on the process's streams; its exit status.
int command_main(int argc, char** argv);

}  // namespace commands
