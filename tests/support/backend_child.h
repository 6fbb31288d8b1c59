// A child process that runs the terminal backend on a test's pseudo-terminal: for the ways out
// that end the process (signals, Esc on the too-small line, a wait that fails).
#pragma once

#include <sys/types.h>

#include <functional>

#include "host/terminal/terminal_backend.h"
#include "support/pty_pair.h"

namespace test {

// Forks; the child runs `before_start` (a group or session of its own, say), sets up the
// terminal, makes a backend on it and ends with what `run` gives back, unless it ends the child
// first. The terminal set up fails the child with 1. The parent gets the child's id.
pid_t fork_backend_child(PtyPair& pty, const host::TerminalOptions& options,
                         const std::function<int(host::TerminalBackend&)>& run,
                         const std::function<void()>& before_start = {});

}  // namespace test
