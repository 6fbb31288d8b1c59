#include "host/too_small.h"

#include "host/text_screen.h"

namespace host {

std::string too_small_message(int rows, int columns, int needed_rows) {
    std::string message = "Terminal too small (" + std::to_string(columns) + " x " +
                          std::to_string(rows) + "): fenedit needs " +
                          std::to_string(screen_columns) + " x " + std::to_string(needed_rows);
    if (static_cast<int>(message.size()) > columns) {
        message = std::to_string(screen_columns) + "x" + std::to_string(needed_rows) + " needed";
    }
    if (columns > 0 && static_cast<int>(message.size()) > columns) {
        message.resize(static_cast<std::size_t>(columns));
    }
    return message;
}

}  // namespace host
