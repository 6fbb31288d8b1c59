// The help window of a screen (F1): its keys in two columns and any lines the screen adds,
// from row 1 down, as tall as they need but never past row 24, so that it fits a terminal of
// 24 rows; any key or a click closes it.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace screen {

struct HelpKey {
    std::string_view keys, action;
};

constexpr int help_top = 1, help_bottom = 24, help_left = 2, help_right = 77;
// The interior's width less a blank at each side: the most a line of `more` shows.
constexpr int help_width = help_right - help_left - 3;
// Interior rows left for `more` below the keys, for the screen to fit its lines in.
int help_rows_left(std::size_t key_count);

// Opens the window, titled on its top border, waits for a key or a click (no more), and closes
// it again, putting back what lay beneath.
void show_help(std::string_view title, std::span<const HelpKey> keys,
               std::span<const std::string> more = {});

}  // namespace screen
