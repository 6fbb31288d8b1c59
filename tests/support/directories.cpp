#include "support/directories.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "host/scripted_backend.h"

namespace test {

TempDirectory::TempDirectory() {
    previous = host::PosixDirectoryService{}.working_directory().value_or("/");
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/fenedit-test.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    path = host::PosixDirectoryService{}.working_directory().value_or(pattern);
}

TempDirectory::~TempDirectory() {
    if (chdir(previous.c_str()) != 0) {
        [[maybe_unused]] const int ignored = chdir("/");
    }
    std::error_code error;
    std::filesystem::remove_all(path, error);
}

void TempDirectory::make_file(const std::string& name, const std::string& bytes) const {
    std::ofstream(path + "/" + name, std::ios::binary) << bytes;
}

void TempDirectory::make_directory(const std::string& name) const {
    std::filesystem::create_directories(path + "/" + name);
}

FakeDirectories::FakeDirectories() {
    host::use_directory_service(this);
}

FakeDirectories::~FakeDirectories() {
    host::use_directory_service(nullptr);
}

std::optional<std::string> FakeDirectories::working_directory() {
    if (pretended_working) return pretended_working;
    return real_.working_directory();
}

bool FakeDirectories::change_directory(const std::string& path) {
    changes.push_back(path);
    if (unenterable.contains(path)) return false;
    if (pretended_working && path == *pretended_working) return true;
    return real_.change_directory(path);
}

bool FakeDirectories::list_directory(const std::string& path, const host::EntryVisitor& visit) {
    // A program that lists again and again without waiting for a key would hang the test.
    if (listings_allowed-- <= 0) throw host::ScriptExhausted();
    if (unreadable.contains(path)) return false;
    const auto listed = listings.find(path);
    if (listed == listings.end()) return real_.list_directory(path, visit);
    for (const auto& [name, kind] : listed->second) {
        if (!visit(name, kind)) break;
    }
    return true;
}

}  // namespace test
