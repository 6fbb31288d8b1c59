/*
 * Builds the ESC [ row ; column H sequence, in a caller's buffer or in a string.
 */
#include "host/cursor_position.h"

#include <array>

namespace host {
namespace {

// Recursion writes the higher digits first: 80 writes 8, then 0. The number must not be negative.
char* write_number(char* out, int number) {
    if (number >= 10) out = write_number(out, number / 10);
    *out = static_cast<char>('0' + number % 10);
    return out + 1;
}

}  // namespace

// Returns the position just past the H and writes no terminating null; the caller provides the
// room.
char* write_cursor_position(char* out, int row, int column) {
    *out++ = '\x1b';
    *out++ = '[';
    out = write_number(out, row);
    *out++ = ';';
    out = write_number(out, column);
    *out++ = 'H';
    return out;
}

void append_cursor_position(std::string& out, int row, int column) {
    std::array<char, most_cursor_position_bytes> bytes{};
    out.append(bytes.data(), static_cast<std::size_t>(
                                 write_cursor_position(bytes.data(), row, column) - bytes.data()));
}

std::string cursor_position(int row, int column) {
    std::string out;
    append_cursor_position(out, row, column);
    return out;
}

}  // namespace host
