// fenedit backups and fenedit restore: the copies the backups folder holds of a save file, and
// putting one back as the whole file.
#pragma once

#include "commands/command_line.h"
#include "commands/commands.h"

namespace commands {

int list_backups(const CommandLine& line, CommandIo& io);
int restore(const CommandLine& line, CommandIo& io);

}  // namespace commands
