#include "support/temp_directory.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace test {

namespace fs = std::filesystem;

TempDir::TempDir(Working working) {
    // Short, so that the picker's title for it fits its 30 cells under /tmp.
    std::string pattern = (fs::temp_directory_path() / "fenedit-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    }
    path = fs::canonical(pattern);
    if (working == moves_in) {
        previous_ = fs::current_path().string();
        fs::current_path(path);
    }
}

TempDir::~TempDir() {
    if (!previous_.empty() && ::chdir(previous_.c_str()) != 0) {
        // The old one is gone too; anywhere but the directory about to be removed will do.
        [[maybe_unused]] const int ignored = ::chdir("/");
    }
    std::error_code ignored;
    // A test may have taken the owner's rights away to make the directory unreadable.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path, ignored);
}

std::string TempDir::inside(std::string_view name) const {
    return name.empty() ? path.string() : path.string() + "/" + std::string(name);
}

void TempDir::make_file(const std::string& name, const std::string& bytes) const {
    std::ofstream(path / name, std::ios::binary) << bytes;
}

void TempDir::make_directory(const std::string& name) const {
    fs::create_directories(path / name);
}

}  // namespace test
