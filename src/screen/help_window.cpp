#include "screen/help_window.h"

#include <algorithm>
#include <cstdint>

#include "screen/keyboard.h"
#include "screen/kit.h"

namespace screen {
namespace {

constexpr std::uint8_t frame_attribute = 0x71, text_attribute = 0x70, key_attribute = 0x74;
constexpr int first_key_row = help_top + 2;
constexpr int text_column = help_left + 2;
constexpr int right_column = text_column + (help_width + 1) / 2 + 1;
constexpr std::string_view closing = " Any key closes this window ";

int key_rows(std::size_t key_count) {
    return static_cast<int>((key_count + 1) / 2);
}

// One column of keys: each key in red, its action after the column's longest key.
void draw_column(std::span<const HelpKey> keys, int column, int width) {
    std::size_t keys_width = 0;
    for (const HelpKey& key : keys) keys_width = std::max(keys_width, key.keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const int row = first_key_row + static_cast<int>(i);
        print_at(row, column, key_attribute, keys[i].keys);
        const int action_column = column + static_cast<int>(keys_width) + 2;
        const auto room = static_cast<std::size_t>(std::max(0, column + width - action_column));
        print_at(row, action_column, text_attribute, keys[i].action.substr(0, room));
    }
}

}  // namespace

int help_rows_left(std::size_t key_count) {
    // The keys, a blank line, then the rest down to the last interior row.
    return help_bottom - 1 - (first_key_row + key_rows(key_count));
}

void show_help(std::string_view title, std::span<const HelpKey> keys,
               std::span<const std::string> more) {
    // As tall as its lines, with a blank row above and below them; never past row 24.
    const auto lines_below = static_cast<int>(
        std::min<std::size_t>(more.size(), static_cast<std::size_t>(help_rows_left(keys.size()))));
    const int bottom = std::min(help_bottom, first_key_row + key_rows(keys.size()) +
                                                 (lines_below > 0 ? lines_below + 1 : 0) + 1);
    if (open_window(help_top, help_left, bottom, help_right, 0, frame_attribute, frame_attribute) ==
        0) {
        return;
    }
    // Appended to: g++ 12 at -O3 takes prepending to a temporary for an overlap (-Wrestrict).
    std::string heading = " ";
    heading += title;
    heading += ' ';
    const int width = help_right - help_left + 1;
    print_at(help_top, help_left + (width - static_cast<int>(heading.size())) / 2, key_attribute,
             heading);
    print_at(bottom, help_left + (width - static_cast<int>(closing.size())) / 2, key_attribute,
             closing);
    const auto half = static_cast<std::size_t>(key_rows(keys.size()));
    draw_column(keys.first(half), text_column, right_column - text_column - 1);
    draw_column(keys.subspan(half), right_column, text_column + help_width - right_column);
    int row = first_key_row + key_rows(keys.size()) + 1;
    for (const std::string& line : more) {
        if (row >= bottom) break;
        print_at(row++, text_column, text_attribute,
                 std::string_view(line).substr(0, static_cast<std::size_t>(help_width)));
    }
    read_key_or_click();
    close_window();
}

}  // namespace screen
