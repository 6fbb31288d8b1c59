#include "support/temp_directory.h"

#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace test {

namespace fs = std::filesystem;

TempDir::TempDir(Working working) {
    // Short, so that the picker's title for it fits its 30 cells under /tmp; a name no other
    // test takes, since create_directory is false for one that is there already.
    constexpr std::string_view letters =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::random_device random;
    fs::path made;
    do {
        std::string name = "fenedit-";
        for (int i = 0; i < 6; ++i) name += letters[random() % letters.size()];
        made = fs::temp_directory_path() / name;
    } while (!fs::create_directory(made));
    fs::permissions(made, fs::perms::owner_all, fs::perm_options::replace);
    path = fs::canonical(made);
    if (working == moves_in) {
        previous_ = fs::current_path().string();
        fs::current_path(path);
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!previous_.empty()) {
        fs::current_path(previous_, ignored);
        // The old one is gone too; anywhere but the directory about to be removed will do.
        if (ignored) fs::current_path(fs::temp_directory_path(), ignored);
    }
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
