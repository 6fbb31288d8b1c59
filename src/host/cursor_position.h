// ESC [ row ; column H, the cursor position as both the ANSI console driver and terminals take
// it; rows and columns count from 1, as in the sequence.
#pragma once

#include <string>

namespace host {

void append_cursor_position(std::string& out, int row, int column);

std::string cursor_position(int row, int column);

}  // namespace host
