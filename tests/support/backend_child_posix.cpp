// A child process that runs the terminal backend on a test's pseudo-terminal.
#include "support/backend_child.h"

#include <unistd.h>

#include "host/terminal/tty.h"

namespace test {

pid_t fork_backend_child(PtyPair& pty, const host::TerminalOptions& options,
                         const std::function<int(host::TerminalBackend&)>& run,
                         const std::function<void()>& before_start) {
    const pid_t child = pty.fork_process();
    if (child != 0) return child;
    if (before_start) before_start();
    if (!host::tty_start(pty.terminal(), pty.terminal())) ::_exit(1);
    host::TerminalBackend backend(pty.terminal(), options);
    ::_exit(run(backend));  // as a run ends: the backend is not taken down
}

}  // namespace test
