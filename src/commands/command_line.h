// A command's own command line: its options (anywhere until "--") and its operands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace commands {

struct CommandLine {
    std::vector<std::string> operands;
    std::optional<std::string> member;  // --member N
    bool schema = false, dry_run = false, no_backup = false;
};

// The options `allowed` (their long names) are taken; any other is an error, said in `error`.
std::optional<CommandLine> parse_command_line(const std::vector<std::string>& arguments,
                                              const std::vector<std::string_view>& allowed,
                                              std::string& error);

}  // namespace commands
