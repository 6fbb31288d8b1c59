#include "support/temp_directory.h"

#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace test {

namespace fs = std::filesystem;

TempDir::TempDir(Working working, const fs::path& base) {
    // Short, so that the picker's title for it fits its 30 cells under /tmp; a name no other
    // test takes, since create_directory is false for one that is there already.
    constexpr std::string_view letters =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::random_device random;
    fs::path made;
    do {
        std::string name = "fenedit-";
        for (int i = 0; i < 6; ++i) name += letters[random() % letters.size()];
        made = (base.empty() ? fs::temp_directory_path() : base) / name;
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

namespace {

// The program's paths are UTF-8 on every system; a std::string path is the system's code
// page on Windows.
fs::path from_utf8(const std::string& name) {
    return fs::path(std::u8string(name.begin(), name.end()));
}

}  // namespace

std::string TempDir::inside(std::string_view name) const {
    fs::path whole = name.empty() ? path : path / from_utf8(std::string(name));
    const std::u8string text = whole.make_preferred().u8string();
    return {text.begin(), text.end()};
}

void TempDir::make_file(const std::string& name, const std::string& bytes) const {
    std::ofstream(path / from_utf8(name), std::ios::binary) << bytes;
}

void TempDir::make_directory(const std::string& name) const {
    fs::create_directories(path / from_utf8(name));
}

}  // namespace test
