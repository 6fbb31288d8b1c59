// Options as the rest of fenedit takes them: GNU style, "--member N" or "--member=N", and a
// long option shortened to any beginning only it has.
#include "commands/command_line.h"

#include <array>
#include <utility>

namespace commands {
namespace {

// The flag each option without an argument sets.
constexpr std::array<std::pair<std::string_view, bool CommandLine::*>, 5> flags = {{
    {"--schema", &CommandLine::schema},
    {"--dry-run", &CommandLine::dry_run},
    {"--no-backup", &CommandLine::no_backup},
    {"--json", &CommandLine::json},
    {"--diff", &CommandLine::diff},
}};

}  // namespace

// Nothing found and `ambiguous` empty means an unknown word; nothing found and `ambiguous` filled
// means several names fit. With both allowed, "--d" fits "--dry-run" and "--diff", while "--di"
// finds "--diff". The view returned leads to the text behind `names`.
std::optional<std::string_view> long_name_of(std::string_view word,
                                             const std::vector<std::string_view>& names,
                                             std::string& ambiguous) {
    std::optional<std::string_view> found;
    std::string candidates;
    int count = 0;
    for (const std::string_view name : names) {
        // A full name wins at once, even if it is also the beginning of a longer one.
        if (name == word) return name;
        if (name.starts_with(word)) {
            found = found ? found : name;
            candidates += " '" + std::string(name) + "'";
            ++count;
        }
    }
    if (count > 1) {
        ambiguous = candidates;
        return std::nullopt;
    }
    return found;
}

// Reading starts at the second argument. Options and operands may be mixed, and the member is kept
// as text, unchecked here.
std::optional<CommandLine> parse_command_line(const std::vector<std::string>& arguments,
                                              const std::vector<std::string_view>& allowed,
                                              std::string& error) {
    CommandLine line;
    bool ended = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // An empty argument and a lone "-" are operands, as is everything after "--".
        if (ended || arg.size() < 2 || arg[0] != '-') {
            line.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            ended = true;
            continue;
        }
        // Without a "=" the word is the whole argument, so a difference in length below means that
        // a value was attached.
        const std::string word = arg.substr(0, arg.find('='));
        std::string ambiguous;
        // The length test keeps a bare "--" before a "=" from fitting every name.
        const std::optional<std::string_view> found = word.size() > 2 && word.starts_with("--")
                                                          ? long_name_of(word, allowed, ambiguous)
                                                          : std::nullopt;
        // Tested before `found`, which is empty in this case too.
        if (!ambiguous.empty()) {
            error = "option '" + word + "' is ambiguous; possibilities:" + ambiguous;
            return std::nullopt;
        }
        if (!found) {
            error = "unrecognized option '" + arg + "'";
            return std::nullopt;
        }
        const std::string_view name = *found;
        if (name == "--member") {
            if (word.size() != arg.size()) {
                // For "--member=3" the word has 8 characters, so the value starts at 9 and is "3".
                line.member = arg.substr(word.size() + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken whatever it looks like, and skipped by the loop.
                line.member = arguments[++i];
            } else {
                error = "option '--member' needs a member, 1 to 4";
                return std::nullopt;
            }
            continue;
        }
        if (word.size() != arg.size()) {
            error = "option '" + std::string(name) + "' doesn't allow an argument";
            return std::nullopt;
        }
        // An allowed name needs an entry in `flags` or a branch above; without one it is accepted
        // and sets nothing.
        for (const auto& [flag_name, flag] : flags) {
            if (flag_name == name) line.*flag = true;
        }
    }
    return line;
}

}  // namespace commands
