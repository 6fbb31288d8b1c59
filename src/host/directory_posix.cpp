// The directory services on POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <vector>

#include "host/directory.h"

namespace host {
namespace {

// The entry's kind after following links; nothing for what the picker never lists.
std::optional<EntryKind> kind_of(int directory_fd, const char* name, unsigned char type) {
    // d_type saves a stat per entry on most file systems; links and unknowns need one.
    if (type == DT_DIR) return EntryKind::directory;
    if (type == DT_REG) return EntryKind::file;
    if (type != DT_LNK && type != DT_UNKNOWN) return std::nullopt;
    struct stat status {};
    if (fstatat(directory_fd, name, &status, 0) != 0) return std::nullopt;  // broken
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

// What getcwd found, unless it is longer than the system takes.
std::optional<std::string> checked_path(const char* found) {
    std::string path(found);
#ifdef PATH_MAX
    // The C library finds paths that the system then refuses to open or change to.
    if (path.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
#endif
    return path;
}

std::optional<std::string> PosixDirectoryService::working_directory() {
    char usual[512];  // most paths fit, with no buffer on the heap
    if (getcwd(usual, sizeof usual) != nullptr) return checked_path(usual);
    if (errno != ERANGE) return std::nullopt;
    std::vector<char> buffer(2 * sizeof usual);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) return checked_path(buffer.data());
        if (errno != ERANGE) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

bool PosixDirectoryService::change_directory(const std::string& path) {
    return chdir(path.c_str()) == 0;
}

// Whether an entry is listed at all: what the system hides is not.
bool hidden(std::string_view name, bool root) {
    return name.starts_with('.') && (name != ".." || root);
}

#ifdef __linux__

// The entries straight from getdents64 into a buffer of our own: opendir's 32 KiB buffer costs
// a small folder more in fresh memory than reading it does. A folder that fills the small
// buffer is read on through a buffer as large as opendir's, in as few calls as readdir makes.
bool PosixDirectoryService::list_directory(const std::string& path, const EntryVisitor& visit) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool root = path == "/";
    constexpr std::size_t small_size = 2048;
    constexpr std::size_t large_size = 32768;
    alignas(dirent64) char small[small_size];
    std::unique_ptr<char[]> large;
    char* buffer = small;
    std::size_t size = small_size;
    bool ok = true;
    for (bool more = true; more;) {
        const ssize_t got = getdents64(fd, buffer, size);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t at = 0; at < got && more;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const std::string_view name = entry->d_name;
            if (hidden(name, root)) continue;
            const auto kind = kind_of(fd, entry->d_name, entry->d_type);
            more = !kind || visit(name, *kind);
        }
        // Room left for no more than the longest entry: the folder may be a big one.
        if (buffer == small && static_cast<std::size_t>(got) + sizeof(dirent64) > small_size) {
            large = std::make_unique_for_overwrite<char[]>(large_size);
            buffer = large.get();
            size = large_size;
        }
    }
    const int error = errno;
    close(fd);      // only read from: nothing to lose
    errno = error;  // why the listing failed, not what closing made of it
    return ok;
}

#else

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
        if (hidden(name, root)) continue;
        const auto kind = kind_of(dirfd(directory), entry->d_name, entry->d_type);
        if (kind && !visit(name, *kind)) break;
    }
    const int error = errno;
    closedir(directory);  // only read from: nothing to lose
    errno = error;        // why the listing failed, not what closing made of it
    return ok;
}

#endif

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
