// Directory services: the working directory, read and set, and the entries of a directory with
// their kind. Behind a seam so that tests can stand in for a file system that fails.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace host {

enum class EntryKind { file, directory };

// Called for each listed entry; returning false stops the listing.
using EntryVisitor = std::function<bool(std::string_view name, EntryKind kind)>;

// Each call that fails leaves errno saying why.
class DirectoryService {
  public:
    virtual ~DirectoryService() = default;
    // The working directory's absolute path, or nothing when it cannot be told (it was
    // removed, say, or its path is longer than the system takes: ENAMETOOLONG).
    virtual std::optional<std::string> working_directory() = 0;
    virtual bool change_directory(const std::string& path) = 0;
    // The entries of the directory at `path`, in the order the system keeps them; false when
    // the directory cannot be read.
    virtual bool list_directory(const std::string& path, const EntryVisitor& visit) = 0;
};

// The real file system of the system this is built for. It lists regular files and
// directories after following symbolic links, hides what the system hides (on POSIX the names
// that begin with ".", but "..", which "/" alone lacks), and skips everything else.
DirectoryService& system_directory_service();

// What separates the directories of a path: "/" on POSIX, "\" on Windows.
extern const char path_separator;

// The last part of a path: after the last "/" (on Windows "\\" or "/").
std::string last_path_part(const std::string& path);

// Whether `path` is absolute: "/..." on POSIX; "X:\..." or "\\server\..." on Windows.
bool is_absolute_path(const std::string& path);

// nullptr puts the real file system back.
void use_directory_service(DirectoryService* service);

std::optional<std::string> working_directory();
bool change_directory(const std::string& path);
bool list_directory(const std::string& path, const EntryVisitor& visit);

// Whether `name` matches a pattern of "*" (any run of bytes) and "?" (one byte), letters
// compared without regard to case.
bool matches_pattern(std::string_view pattern, std::string_view name);

}  // namespace host
