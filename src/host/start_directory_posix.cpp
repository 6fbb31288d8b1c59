// The start folder on POSIX: stat, opendir and chdir, which need none of std::filesystem's
// weight in the binary.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/start_directory.h"

namespace host {

std::optional<std::string> enter_start_directory(const std::string& path,
                                                 const std::string& shown_name) {
    const std::string quoted = "'" + shown_name + "'";
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return "cannot open " + quoted + ": " + std::strerror(errno);
    }
    if (!S_ISDIR(status.st_mode)) return quoted + " is not a directory";
    DIR* listing = ::opendir(path.c_str());
    if (listing == nullptr) return "cannot read " + quoted + ": " + std::strerror(errno);
    ::closedir(listing);
    if (::chdir(path.c_str()) != 0) return "cannot enter " + quoted + ": " + std::strerror(errno);
    return std::nullopt;
}

}  // namespace host
