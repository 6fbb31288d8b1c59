// The process entry: arguments, the terminal checks, then the program on the terminal.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "flow/program.h"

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
    std::fputs("fenedit: the terminal is not supported yet\n", stderr);
    return 1;
}
