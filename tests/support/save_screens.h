// What the save tests share around a run: the message window's text as the user reads it, the
// names in a backups folder, and a state folder of their own, the environment put back after.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/text_screen.h"
#include "support/scoped_env.h"
#include "support/temp_directory.h"

namespace test {

// The message window's text lines (rows 9 to `last_row`, columns 5 to 35), one per line.
std::string message_text(const host::TextScreen& screen, int last_row = 20);

// The names in a folder, sorted; none when it is not there.
std::vector<std::string> names_in(const std::filesystem::path& folder);

// XDG_STATE_HOME names a fresh folder for the object's life.
struct OwnStateFolder {
    TempDir folder;
    ScopedEnv state_home{"XDG_STATE_HOME", folder.path.string()};
};

}  // namespace test
