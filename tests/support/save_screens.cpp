/*
 * Turns the message window and a folder's contents into plain strings that tests can compare.
 */
#include "support/save_screens.h"

#include <algorithm>

#include "support/scripted_run.h"

namespace test {

std::string message_text(const host::TextScreen& screen, int last_row) {
    std::string text;
    for (int row = 9; row <= last_row; ++row) text += row_text(screen, row, 5, 31) + "\n";
    return text;
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives its entries in no set order, so without the sort equal folders
    // could give different lists.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace test
