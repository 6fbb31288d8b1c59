// The process entry: arguments, the terminal checks, then the program on the terminal.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "character/backup.h"
#include "flow/program.h"
#include "host/backend.h"
#include "host/terminal/terminal_backend.h"
#include "host/terminal/tty.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::puts(
            "Usage: fenedit\n"
            "Edits the party members in the save files (*.SAV) of the current directory.");
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("fenedit " FENEDIT_VERSION);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--no-backup") == 0) {
        character::backups_enabled = false;
        argc = 1;
    }
    if (argc > 1) {
        std::fprintf(stderr,
                     "fenedit: unknown argument '%s'\nUsage: fenedit [--help | --version]\n",
                     argv[1]);
        return 2;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("fenedit: standard input and output must be a terminal\n", stderr);
        return 2;
    }
    const host::TerminalOptions options = host::terminal_options_from_environment();
    for (const std::string& warning : options.warnings) {
        std::fprintf(stderr, "fenedit: %s\n", warning.c_str());
    }
    if (!host::tty_start(STDIN_FILENO, STDOUT_FILENO)) {
        std::fprintf(stderr, "fenedit: cannot set up the terminal: %s\n", std::strerror(errno));
        return 2;
    }
    host::TerminalBackend backend(STDIN_FILENO, options);
    host::use_backend(&backend);
    flow::main();
    host::use_backend(nullptr);
    host::tty_restore();
    return 0;
}
