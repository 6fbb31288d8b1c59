// fenedit diff: what differs between a save and another save, a backup of it, or a dump or
// patch on standard input.
#pragma once

#include "commands/command_line.h"
#include "commands/commands.h"
#include "commands/party_json.h"

namespace commands {

int diff(const CommandLine& line, CommandIo& io);

// The differences as diff prints them, lines or (with `json`) the patch; the status diff
// ends with: done when the parties are the same, refused (1) when they differ.
int print_difference(const Party& from, const Party& to, bool json, CommandIo& io);

}  // namespace commands
