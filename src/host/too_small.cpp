/*
 * Builds the line for a window that cannot hold the screen, and scans typed codes for those that
 * end the run there.
 */
#include "host/too_small.h"

namespace host {

std::string too_small_message(std::string_view what, int rows, int columns) {
    const std::string needs = std::to_string(screen_columns) + " x " + std::to_string(needed_rows);
    std::string message = std::string(what) + " too small (" + std::to_string(columns) + " x " +
                          std::to_string(rows) + "): fenedit needs " + needs + "; Esc quits";
    // At 60 columns by 20 rows, "Terminal" gives 62 characters, so the 23-character form is used.
    if (static_cast<int>(message.size()) > columns) {
        message = std::to_string(screen_columns) + "x" + std::to_string(needed_rows) +
                  " needed; Esc quits";
    }
    // A negative width would become a huge size in the cast.
    if (columns >= 0 && static_cast<int>(message.size()) > columns) {
        message.resize(static_cast<std::size_t>(columns));
    }
    return message;
}

bool quits_too_small(const std::vector<std::uint8_t>& codes) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // Steps over the code after a 0 as well, so 0 then 0x1B does not quit.
        if (codes[i] == 0) {
            ++i;
        } else if (codes[i] == 0x1B || codes[i] == 0x03) {
            return true;
        }
    }
    return false;
}

}  // namespace host
