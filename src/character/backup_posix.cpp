// Where the backups go on POSIX: the XDG state folder, or the home's.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "character/backup.h"

namespace character {

std::string backup_folder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is to be ignored.
    if (state != nullptr && state[0] == '/') return std::string(state) + "/fenedit/backups";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = ::getpwuid(::geteuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/state/fenedit/backups";
    }
    return {};
}

}  // namespace character
