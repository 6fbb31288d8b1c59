#include "screen/message.h"

#include <algorithm>

#include "screen/keyboard.h"
#include "screen/kit.h"

namespace screen {

namespace {

// Opens the window with the lines in it; false when it could not be opened.
bool open_message(const std::vector<std::string_view>& lines) {
    // The not-found window's columns, clear of the key-help box that starts at column 37.
    constexpr int top = 8, left = 3, right = 34, text_column = 5;
    // A blank is kept before the right border, as on the left.
    static_assert(message_width == static_cast<std::size_t>(right - text_column - 1));
    const int bottom = top + static_cast<int>(lines.size()) + 1;
    if (open_window(top, left, bottom, right, 0, 0x71, 0x71) == 0) return false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line(lines[i].substr(0, message_width));
        if (lines[i].size() > message_width) line.back() = '~';
        print_at(top + 1 + static_cast<int>(i), text_column, 0x7F, line);
    }
    return true;
}

}  // namespace

void show_message(const std::vector<std::string_view>& lines) {
    if (!open_message(lines)) return;
    read_key_or_click();
    close_window();
}

bool ask_yes_no(const std::vector<std::string_view>& lines) {
    if (!open_message(lines)) return false;  // nothing asked is nothing done
    for (;;) {
        read_key();
        const host::Key key = current_key();
        if (key == host::key_enter || key == host::plain_key('y') || key == host::plain_key('Y')) {
            close_window();
            return true;
        }
        if (key == host::key_esc || key == host::plain_key('n') || key == host::plain_key('N')) {
            close_window();
            return false;
        }
    }
}

std::vector<std::string> wrapped_lines(std::string_view text, std::size_t most) {
    std::vector<std::string> lines;
    const std::size_t shown = std::min(text.size(), message_width * most);
    const std::size_t from = text.size() - shown;
    for (std::size_t at = from; at < text.size(); at += message_width) {
        lines.emplace_back(text.substr(at, message_width));
    }
    if (from > 0) lines.front().replace(0, 3, "...");
    return lines;
}

void show_message_about(std::string_view heading, std::string_view name,
                        const std::vector<std::string>& reason) {
    std::vector<std::string> texts;
    if (heading.size() + 1 + name.size() <= message_width) {
        texts.push_back(std::string(heading) + " " + std::string(name));
    } else {
        texts.emplace_back(heading);
        // Two names that differ only late must still be told apart.
        for (std::string& line : wrapped_lines(name, 3)) texts.push_back(std::move(line));
    }
    // A sentence too wide for the window goes on at its last word that fits.
    for (std::string_view line : reason) {
        while (line.size() > message_width) {
            const std::size_t space = line.rfind(' ', message_width);
            if (space == std::string_view::npos || space == 0) break;
            texts.emplace_back(line.substr(0, space));
            line.remove_prefix(space + 1);
        }
        texts.emplace_back(line);
    }
    show_message(std::vector<std::string_view>(texts.begin(), texts.end()));
}

}  // namespace screen
