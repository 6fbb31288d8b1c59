// fenedit completion bash|zsh|fish: a script that completes fenedit's command lines in that
// shell, made from the command table and the field table the schema is made from.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/command_line.h"
#include "commands/commands.h"

namespace commands {

// The script for `shell`; nothing for a shell it has none for.
std::optional<std::string> completion_script(std::string_view shell);

int completion(const CommandLine& line, CommandIo& io);

}  // namespace commands
