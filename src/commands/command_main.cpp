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

bool names_command(const std::vector<std::string>& arguments) {
    return arguments.size() > 1 && is_command(arguments[1]);
}

int command_main(std::vector<std::string> arguments) {
    CommandIo io;
    io.input = stdin;
    binary_streams();
    wait_for_replace_on_ending();
    if (!arguments.empty()) arguments.erase(arguments.begin());  // the program's own name
    int status = run_command(arguments, io);
    write_text(stderr, io.err);
    if (!write_text(stdout, io.out) || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "fenedit: write error: %s\n", std::strerror(errno));
        if (status == done) status = refused;
    }
    return status;
}

}  // namespace commands
