// The directory services in use, and the pattern match of the file picker, on every system.
#include "host/directory.h"

namespace host {
namespace {

DirectoryService* current = nullptr;  // nullptr: the system's own

DirectoryService& in_use() {
    return current != nullptr ? *current : system_directory_service();
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

void use_directory_service(DirectoryService* service) {
    current = service;
}

std::optional<std::string> working_directory() {
    return in_use().working_directory();
}

bool change_directory(const std::string& path) {
    return in_use().change_directory(path);
}

bool list_directory(const std::string& path, const EntryVisitor& visit) {
    return in_use().list_directory(path, visit);
}

bool matches_pattern(std::string_view pattern, std::string_view name) {
    // Greedy match that backs up to the last "*" on a mismatch: linear in practice, and never
    // exponential on names full of the pattern's letters.
    std::size_t p = 0, n = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || upper(pattern[p]) == upper(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace host
