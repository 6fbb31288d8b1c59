// The kit's text and cursor: text written straight into the text screen, the cursor and its
// shape, bars recoloured in place, a cell read back, and two small text helpers.
#include <algorithm>
#include <cstring>
#include <optional>

#include "screen/kit.h"
#include "screen/kit_state.h"

namespace screen {
namespace {

// The linear index of the cursor's cell; text memory is one run of cells.
int cursor_index() {
    const auto& cursor = host::text_screen.cursor;
    return cursor.row * host::screen_columns + cursor.column;
}

}  // namespace

void clear_screen(std::uint8_t attribute) {
    host::text_screen.cells.fill(host::Cell{' ', attribute});
    host::text_screen.cursor.row = 0;
    host::text_screen.cursor.column = 0;
}

void print_at(int row, int column, std::uint8_t attribute, std::string_view text) {
    if (row < 0 || row >= host::screen_rows || column < 0 || column >= host::screen_columns) {
        return;
    }
    // Past column 79 the text runs on into the next row; it stops at the screen's last cell.
    const auto start = static_cast<std::size_t>(row * host::screen_columns + column);
    const std::size_t count = std::min(text.size(), host::text_screen.cells.size() - start);
    for (std::size_t i = 0; i < count; ++i) {
        host::text_screen.cells[start + i] =
            host::Cell{static_cast<std::uint8_t>(text[i]), attribute};
    }
}

void set_cursor(int row, int column) {
    host::text_screen.cursor.row = std::clamp(row, 0, host::screen_rows - 1);
    host::text_screen.cursor.column = std::clamp(column, 0, host::screen_columns - 1);
}

void hide_cursor() {
    auto& cursor = host::text_screen.cursor;
    if (!cursor.visible) return;
    kit_state.remembered_shape_start = cursor.start_line;
    kit_state.remembered_shape_end = cursor.end_line;
    cursor.visible = false;
}

void show_cursor() {
    auto& cursor = host::text_screen.cursor;
    if (cursor.visible) return;
    cursor.start_line = kit_state.remembered_shape_start.value_or(6);
    cursor.end_line = kit_state.remembered_shape_start ? kit_state.remembered_shape_end : 7;
    cursor.visible = true;
}

void recolor_cells(std::uint8_t attribute, int count) {
    const int start = cursor_index();
    const int end = std::min(start + std::max(count, 0), host::screen_cells);
    for (int i = start; i < end; ++i) {
        host::text_screen.cells[static_cast<std::size_t>(i)].attribute = attribute;
    }
    const int after = std::min(end, host::screen_cells - 1);
    host::text_screen.cursor.row = after / host::screen_columns;
    host::text_screen.cursor.column = after % host::screen_columns;
}

host::Cell read_screen_char() {
    const auto& cursor = host::text_screen.cursor;
    return host::text_screen.at(cursor.row, cursor.column);
}

void trim_trailing_blanks(char* text) {
    std::size_t length = std::strlen(text);
    // Bytes 0x80 and above are characters of the code page, never white space.
    while (length > 0) {
        const auto c = static_cast<unsigned char>(text[length - 1]);
        if (c != ' ' && (c < 9 || c > 13)) break;
        --length;
    }
    text[length] = '\0';
}

void format_number(std::span<char> buffer, unsigned value, int width) {
    if (buffer.empty()) return;
    char digits[16];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    const auto room = static_cast<int>(buffer.size()) - 1;
    const int blanks = std::max(width - count, 0);
    int out = 0;
    for (int i = 0; i < blanks && out < room; ++i) buffer[static_cast<std::size_t>(out++)] = ' ';
    for (int i = count - 1; i >= 0 && out < room; --i) {
        buffer[static_cast<std::size_t>(out++)] = digits[i];
    }
    buffer[static_cast<std::size_t>(out)] = '\0';
}

}  // namespace screen
