// The process's arguments as UTF-8, its standard streams as bytes, and text to a console as
// the console takes it, on each system.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace commands {

// On POSIX argv as it is; on Windows the command line in UTF-16, converted.
std::vector<std::string> process_arguments(int argc, char** argv);

// Standard input and output pass bytes unchanged (Windows would add a CR to every LF).
void binary_streams();

// Writes `text` (UTF-8) to `stream`: to a Windows console as UTF-16, which it shows whatever its
// code page; to a file, a pipe or a terminal as the bytes they are. False when it fails.
bool write_text(std::FILE* stream, std::string_view text);

// On Windows Ctrl+C, Ctrl+Break or closing the console waits for a file being replaced, within
// the system's limit, so the run never ends between a file's temporary and its rename.
void wait_for_replace_on_ending();

}  // namespace commands
