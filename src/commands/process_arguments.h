// The process's arguments as UTF-8, and its standard streams as bytes, on each system.
#pragma once

#include <string>
#include <vector>

namespace commands {

// On POSIX argv as it is; on Windows the command line in UTF-16, converted.
std::vector<std::string> process_arguments(int argc, char** argv);

// Standard input and output pass bytes unchanged (Windows would add a CR to every LF).
void binary_streams();

// On Windows Ctrl+C, Ctrl+Break or closing the console waits for a file being replaced, within
// the system's limit, so the run never ends between a file's temporary and its rename.
void wait_for_replace_on_ending();

}  // namespace commands
