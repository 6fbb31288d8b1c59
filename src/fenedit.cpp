// The process entry: arguments, then the program on the system's console.
#include <cstdio>
#include <cstring>

#include "character/backup.h"
#include "flow/program.h"
#include "host/console_host.h"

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
    return host::run_on_console(flow::main);
}
