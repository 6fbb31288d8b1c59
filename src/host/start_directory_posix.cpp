// The start folder on POSIX: stat, opendir and chdir, which need none of std::filesystem's
// weight in the binary.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/start_directory.h"

namespace host {

// An empty result means success; text in it is the message to show. A regular file leads to one
// further call, for its folder.
std::optional<std::string> enter_start_directory(const std::string& path,
                                                 const std::string& shown_name, std::string& file) {
    const std::string quoted = "'" + shown_name + "'";
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return "cannot open " + quoted + ": " + std::strerror(errno);
    }
    if (S_ISREG(status.st_mode)) {
        const std::size_t slash = path.rfind('/');
        // The slash stays in the folder, so "/a.sav" gives "/" rather than an empty path; a bare
        // name gives ".".
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        std::string ignored;
        if (auto problem = enter_start_directory(folder, shown_name, ignored)) return problem;
        char here[4096];
        // The call above has changed the working directory, so a relative `path` no longer leads
        // to the file; the full path is built from the new one.
        if (::getcwd(here, sizeof here) == nullptr) {
            return "cannot open " + quoted + ": " + std::strerror(errno);
        }
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        file = std::string(here) + (std::string(here) == "/" ? "" : "/") + name;
        return std::nullopt;
    }
    if (!S_ISDIR(status.st_mode)) return quoted + " is neither a directory nor a file";
    // Opened only to learn whether the folder can be listed: chdir needs search permission, not
    // read permission.
    DIR* listing = ::opendir(path.c_str());
    if (listing == nullptr) return "cannot read " + quoted + ": " + std::strerror(errno);
    ::closedir(listing);
    if (::chdir(path.c_str()) != 0) return "cannot enter " + quoted + ": " + std::strerror(errno);
    return std::nullopt;
}

}  // namespace host
