// The folders of src/ point one way: host <- screen <- character <- flow <- fenedit.cpp. A file
// that includes a folder to its right turns the layers into a circle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// The folders in order, leftmost first; fenedit.cpp stands right of them all.
const std::vector<std::string> layers = {"host", "screen", "character", "flow"};

int rank_of(const std::string& folder) {
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i] == folder) return static_cast<int>(i);
    }
    return static_cast<int>(layers.size());
}

TEST(Layers, NoFileOfSrcIncludesAFolderToItsRight) {
    const std::filesystem::path src = std::filesystem::path(FENEDIT_SOURCE_DIR) / "src";
    const std::regex include(R"re(^\s*#\s*include\s*"([a-z_]+)/)re");
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const auto relative = std::filesystem::relative(entry.path(), src);
        const std::string own = relative.begin()->string();
        const int own_rank = relative.has_parent_path() ? rank_of(own) : rank_of("");
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, include)) continue;
            EXPECT_LE(rank_of(match[1]), own_rank)
                << relative.string() << ":" << number << " includes " << match[1] << "/";
        }
    }
    EXPECT_GT(files, 20) << "the sources were not found under " << src;
}

// The commands stand beside flow: they use character and host, and never draw a screen.
TEST(Layers, TheCommandsIncludeNoScreen) {
    const std::filesystem::path folder =
        std::filesystem::path(FENEDIT_SOURCE_DIR) / "src" / "commands";
    const std::regex include(R"re(^\s*#\s*include\s*"(screen|flow)/)re");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            EXPECT_FALSE(std::regex_search(line, include))
                << entry.path().filename().string() << ":" << number << ": " << line;
        }
    }
    EXPECT_GT(files, 5) << "the commands were not found under " << folder;
}

}  // namespace
