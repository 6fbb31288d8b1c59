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
    bool schema = false, dry_run = false, no_backup = false, json = false, diff = false;
};

// The options `allowed` (their long names) are taken, each also by a beginning that no other
// of them shares; any other is an error, said in `error`.
std::optional<CommandLine> parse_command_line(const std::vector<std::string>& arguments,
                                              const std::vector<std::string_view>& allowed,
                                              std::string& error);

// The one of `names` that `word` names whole or begins, as getopt_long finds a long option;
// nothing when none does. `ambiguous` lists, each quoted after a space, all it begins when
// more than one does.
std::optional<std::string_view> long_name_of(std::string_view word,
                                             const std::vector<std::string_view>& names,
                                             std::string& ambiguous);

}  // namespace commands
