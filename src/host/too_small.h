// The one line shown instead of the screen when the terminal or console window is smaller than
// 80 x 25, on every host.
#pragma once

#include <string>

namespace host {

// What a window of `rows` x `columns` shows, cut to its width.
std::string too_small_message(int rows, int columns);

}  // namespace host
