// Standard input read whole, the command's text written out at its end.
#include "commands/command_main.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/process_arguments.h"

namespace commands {
namespace {

std::optional<std::string> read_standard_input() {
    std::string text;
    char buffer[1 << 14];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, stdin);
        text.append(buffer, got);
        if (got < sizeof buffer) break;
    }
    if (std::ferror(stdin)) return std::nullopt;
    return text;
}

}  // namespace

bool names_command(const std::vector<std::string>& arguments) {
    return arguments.size() > 1 && is_command(arguments[1]);
}

int command_main(std::vector<std::string> arguments) {
    CommandIo io;
    io.read_input = read_standard_input;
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
