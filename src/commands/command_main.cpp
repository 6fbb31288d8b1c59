// The command run on the process's own streams, its text written out at its end.
#include "commands/command_main.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/process_arguments.h"

namespace commands {
bool names_command(int argc, char** argv) {
    return argc > 1 && is_command(argv[1]);
}

int command_main(int argc, char** argv) {
    CommandIo io;
    io.input = stdin;
    binary_streams();
    wait_for_replace_on_ending();
    std::vector<std::string> arguments = process_arguments(argc, argv);
    if (!arguments.empty()) arguments.erase(arguments.begin());  // the program's own name
    int status = run_command(arguments, io);
    std::fwrite(io.err.data(), 1, io.err.size(), stderr);
    std::fwrite(io.out.data(), 1, io.out.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "fenedit: write error: %s\n", std::strerror(errno));
        if (status == done) status = refused;
    }
    return status;
}

}  // namespace commands
