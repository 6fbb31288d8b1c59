/*
 * Reads names and the bar from rows 9 to 11 of a drawn screen, and works out from the directory
 * alone which title to expect above them.
 */
#include "support/picker_screen.h"

#include <sstream>

#include "host/directory.h"
#include "support/scripted_run.h"

namespace test {

std::vector<std::string> picker_names(const host::TextScreen& screen) {
    std::vector<std::string> names;
    for (int row = 9; row <= 11; ++row) {
        std::istringstream words(row_text(screen, row, 5, 30));
        for (std::string word; words >> word;) names.push_back(word);
    }
    return names;
}

std::string picker_bar(const host::TextScreen& screen) {
    std::string bar;
    for (int row = 9; row <= 11; ++row) {
        for (int column = 5; column <= 34; ++column) {
            if (screen.at(row, column).attribute != 0x5E) continue;
            bar += row_text(screen, row, column, 1);
        }
    }
    while (bar.ends_with(' ')) bar.pop_back();
    return bar;
}

PickerTitle picker_title(const std::string& directory) {
    const char separator = host::path_separator;
    const std::string title = " " + directory +
                              (directory.ends_with(separator) ? "" : std::string(1, separator)) +
                              "*.SAV ";
    const int cells = static_cast<int>(title.size());
    if (cells <= 30) return {title, cells, cells > 28 ? 5 : 20 - cells / 2};
    // "«" takes two bytes in UTF-8 but one cell, so the count is given as 30 and not taken from
    // the string's size.
    return {" «" + title.substr(title.size() - 28), 30, 5};
}

}  // namespace test
