// The program on the POSIX terminal.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/backend.h"
#include "host/console_host.h"
#include "host/terminal/terminal_backend.h"
#include "host/terminal/tty.h"

namespace host {

// Checks that a full screen can be shown, lends the terminal to the program for one run and takes
// it back afterwards. Each refusal returns 2 with the reason on standard error. An ending signal
// or a failed wait exits from inside the backend, so the steps after program() run only when it
// returns.
const char* const console_help =
    "  Anywhere     Ctrl+Z: suspend, as in other full-screen programs (fg brings\n"
    "               it back); ignored where the shell has no job control\n"
    "\n"
    "Environment:\n"
    "  FENEDIT_COLORS   truecolor or 24bit, 256, 16 or mono (else from the terminal)\n"
    "  NO_COLOR         when set: monochrome\n"
    "  COLORTERM        truecolor or 24bit: the exact colours\n"
    "  TERM             the terminal type; dumb, empty or unset is refused\n"
    "  LANG, LC_ALL     the locale's character set (C and POSIX: UTF-8)\n"
    "  FENEDIT_CHARSET  utf8 or ascii, in place of the locale's character set\n"
    "  ESCDELAY         ms that tell a lone Esc from a key where the terminal\n"
    "                   does not answer its query (40; 100 over ssh)\n"
    "  FENEDIT_MOUSE    0: as --no-mouse\n"
    "  FENEDIT_KEYS     legacy: not the kitty keyboard protocol, even where the\n"
    "                   terminal has it\n"
    "  XDG_STATE_HOME   backups go to $XDG_STATE_HOME/fenedit/backups\n"
    "                   (by default ~/.local/state/fenedit/backups)\n"
    "\n"
    "Exit status: 0 done, 1 help not written, 2 wrong use, 128+N ended by signal N.\n"
    "The manual page says more: man fenedit\n";

void prepare_process() {
    // With SIGPIPE ignored, a write to a closed pipe fails with EPIPE instead of killing the
    // process.
    tty_ignore_closed_pipes();
}

int run_on_console(void (*program)()) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("fenedit: standard input and output must be a terminal\n", stderr);
        return 2;
    }
    if (const char* reason = tty_unusable_reason(std::getenv("TERM"))) {
        std::fprintf(stderr, "fenedit: %s\n", reason);
        return 2;
    }
    const TerminalOptions options = terminal_options_from_environment();
    // Printed before raw mode, which turns off OPOST: after it a newline would no longer return to
    // the first column.
    for (const std::string& warning : options.warnings) {
        std::fprintf(stderr, "fenedit: %s\n", warning.c_str());
    }
    // Must precede the backend, whose constructor reads the terminal's size and can turn on the
    // mouse only once the terminal is active.
    if (!tty_start(STDIN_FILENO, STDOUT_FILENO)) {
        std::fprintf(stderr, "fenedit: cannot set up the terminal: %s\n", std::strerror(errno));
        return 2;
    }
    TerminalBackend backend(STDIN_FILENO, options);
    use_backend(&backend);
    program();
    backend.present(text_screen);  // the closing clear, while the terminal is still ours
    // Still in raw mode, so late answers are neither echoed nor left for the shell to read as
    // typed keys.
    backend.take_owed_answers();
    // The backend is a local object, so the pointer to it is dropped before it is destroyed.
    use_backend(nullptr);
    tty_restore();
    return 0;
}

}  // namespace host
