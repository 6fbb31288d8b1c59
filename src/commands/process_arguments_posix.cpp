// POSIX hands the bytes over as they are.
#include "commands/process_arguments.h"

namespace commands {

std::vector<std::string> process_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void binary_streams() {}

// A signal that ends the run leaves at most a temporary, which the next restore removes.
void wait_for_replace_on_ending() {}

}  // namespace commands
