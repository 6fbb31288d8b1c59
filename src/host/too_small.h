// The one line shown instead of the screen when the terminal or console window is smaller than
// 80 x 25, on every host.
#pragma once

#include <string>

namespace host {

// What a window of `rows` x `columns` shows when it needs `needed_rows` x 80, cut to its width.
std::string too_small_message(int rows, int columns, int needed_rows);

}  // namespace host
