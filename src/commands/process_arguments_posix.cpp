// POSIX hands the bytes over as they are.
#include "commands/process_arguments.h"

namespace commands {

std::vector<std::string> process_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void binary_streams() {}

bool write_text(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

// A signal that ends the run leaves at most a temporary, which the next restore removes.
void wait_for_replace_on_ending() {}

}  // namespace commands
