// The directory services on POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "host/directory.h"

namespace host {
namespace {

// The entry's kind after following links; nothing for what the picker never lists.
std::optional<EntryKind> kind_of(int directory_fd, const dirent& entry) {
    // d_type saves a stat per entry on most file systems; links and unknowns need one.
    if (entry.d_type == DT_DIR) return EntryKind::directory;
    if (entry.d_type == DT_REG) return EntryKind::file;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return std::nullopt;
    struct stat status {};
    if (fstatat(directory_fd, entry.d_name, &status, 0) != 0) return std::nullopt;  // broken
    if (S_ISDIR(status.st_mode)) return EntryKind::directory;
    if (S_ISREG(status.st_mode)) return EntryKind::file;
    return std::nullopt;
}

class PosixDirectoryService : public DirectoryService {
  public:
    std::optional<std::string> working_directory() override;
    bool change_directory(const std::string& path) override;
    bool list_directory(const std::string& path, const EntryVisitor& visit) override;
};

PosixDirectoryService posix_service;

std::optional<std::string> PosixDirectoryService::working_directory() {
    std::vector<char> buffer(256);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) {
            std::string path(buffer.data());
#ifdef PATH_MAX
            // The C library finds paths that the system then refuses to open or change to.
            if (path.size() >= PATH_MAX) {
                errno = ENAMETOOLONG;
                return std::nullopt;
            }
#endif
            return path;
        }
        if (errno != ERANGE) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

bool PosixDirectoryService::change_directory(const std::string& path) {
    return chdir(path.c_str()) == 0;
}

bool PosixDirectoryService::list_directory(const std::string& path, const EntryVisitor& visit) {
    DIR* directory = opendir(path.c_str());
    if (directory == nullptr) return false;
    const bool root = path == "/";
    bool ok = true;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(directory);
        if (entry == nullptr) {
            ok = errno == 0;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name.starts_with('.') && (name != ".." || root)) continue;
        const auto kind = kind_of(dirfd(directory), *entry);
        if (kind && !visit(name, *kind)) break;
    }
    const int error = errno;
    closedir(directory);  // only read from: nothing to lose
    errno = error;        // why the listing failed, not what closing made of it
    return ok;
}

}  // namespace

DirectoryService& system_directory_service() {
    return posix_service;
}

const char path_separator = '/';

std::string last_path_part(const std::string& path) {
    return path.substr(path.find_last_of("/") + 1);
}

bool is_absolute_path(const std::string& path) {
    return path.starts_with('/');
}

}  // namespace host
