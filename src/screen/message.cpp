#include "screen/message.h"

#include "screen/keyboard.h"
#include "screen/kit.h"

namespace screen {

void show_message(const std::vector<std::string_view>& lines) {
    // The not-found window's columns, clear of the key-help box that starts at column 37.
    constexpr int top = 8, left = 3, right = 34, text_column = 5;
    // A blank is kept before the right border, as on the left.
    static_assert(message_width == static_cast<std::size_t>(right - text_column - 1));
    const int bottom = top + static_cast<int>(lines.size()) + 1;
    if (open_window(top, left, bottom, right, 0, 0x71, 0x71) == 0) return;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        print_at(top + 1 + static_cast<int>(i), text_column, 0x7F,
                 lines[i].substr(0, message_width));
    }
    read_key();
    close_window();
}

}  // namespace screen
