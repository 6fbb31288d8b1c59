/*
 * Builds the cursor sequence from decimal numbers written as given, without range checks: row 7,
 * column 1 gives ESC[7;1H.
 */
#include "host/cursor_position.h"

namespace host {

void append_cursor_position(std::string& out, int row, int column) {
    out += "\x1b[";
    out += std::to_string(row);
    out += ';';
    out += std::to_string(column);
    out += 'H';
}

std::string cursor_position(int row, int column) {
    std::string out;
    append_cursor_position(out, row, column);
    return out;
}

}  // namespace host
