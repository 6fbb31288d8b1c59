// ESC [ row ; column H, the cursor position as both the ANSI console driver and terminals take
// it; rows and columns count from 1, as in the sequence.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// The longest position, for a row and a column of up to five digits.
constexpr std::size_t most_cursor_position_bytes = 14;

void append_cursor_position(std::string& out, int row, int column);

// The same written at `out`, which has room for most_cursor_position_bytes; returns its end.
char* write_cursor_position(char* out, int row, int column);

std::string cursor_position(int row, int column);

}  // namespace host
