// A message window over the screen: framed like the not-found window, its lines in bright white
// on light grey; it waits for a key and closes, putting back what lay beneath.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace screen {

// The most characters a line shows; the rest of a longer line is cut.
constexpr std::size_t message_width = 28;

void show_message(const std::vector<std::string_view>& lines);

}  // namespace screen
