// fenedit backups and fenedit restore: the copies the backups folder holds of a save file, and
// putting one back as the whole file.
#pragma once

#include "character/backup.h"
#include "commands/command_line.h"
#include "commands/commands.h"

namespace commands {

// The newest of `listed`, the backups of `path`; nullptr when there is none, having said why:
// none made (`none`), or the backups could not be read (4).
const character::BackupCopy* newest_backup(const std::string& path,
                                           const character::BackupCopies& listed, CommandIo& io,
                                           int none, int& status);

int list_backups(const CommandLine& line, CommandIo& io);
int restore(const CommandLine& line, CommandIo& io);

}  // namespace commands
