// Options as the rest of fenedit takes them: GNU style, "--member N" or "--member=N".
#include "commands/command_line.h"

#include <algorithm>

namespace commands {

// Splits a command's arguments into operands and options, starting at index 1 because index 0
// holds the command's name. An argument is tried as an operand first, then as the "--" marker,
// then as an option whose name must be in `allowed`. The first error ends the parse with an empty
// result and its words in `error`; success leaves `error` untouched, so the caller passes it in
// empty.
std::optional<CommandLine> parse_command_line(const std::vector<std::string>& arguments,
                                              const std::vector<std::string_view>& allowed,
                                              std::string& error) {
    CommandLine line;
    bool ended = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (ended || arg.size() < 2 || arg[0] != '-') {
            line.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            ended = true;
            continue;
        }
        // Without '=' the whole argument is the name, so equal sizes below mean that no value was
        // attached. "--member=2" gives "--member", and its value starts at index 9.
        const std::string name = arg.substr(0, arg.find('='));
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
            error = "unrecognized option '" + arg + "'";
            return std::nullopt;
        }
        if (name == "--member") {
            if (name.size() != arg.size()) {
                line.member = arg.substr(name.size() + 1);
            } else if (i + 1 < arguments.size()) {
                line.member = arguments[++i];
            } else {
                error = "option '--member' needs a member, 1 to 4";
                return std::nullopt;
            }
            continue;
        }
        if (name.size() != arg.size()) {
            error = "option '" + name + "' doesn't allow an argument";
            return std::nullopt;
        }
        (name == "--schema"    ? line.schema
         : name == "--dry-run" ? line.dry_run
                               : line.no_backup) = true;
    }
    return line;
}

}  // namespace commands
