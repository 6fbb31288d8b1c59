// The system's own text console as the program's screen and keyboard: the POSIX terminal, or
// the Windows console. Each system's build links its one host.
#pragma once

namespace host {

// The end of --help: the environment this host reads, its exit statuses, where to read more.
extern const char* const console_help;

// First thing in the process, before anything is printed: on POSIX a write to a closed pipe then
// fails instead of ending the process; Windows needs nothing.
void prepare_process();

// Checks that the process has a console to run on, takes it over, runs `program` on it and
// gives it back as it was. Returns the exit status: 0, or 2 after saying on standard error
// why there was no console to run on.
int run_on_console(void (*program)());

}  // namespace host
