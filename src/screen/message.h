// A message window over the screen: framed like the not-found window, its lines in bright white
// on light grey; it waits for a key and closes, putting back what lay beneath.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace screen {

// The most characters a line shows; a longer line is cut, its last cell a "~".
constexpr std::size_t message_width = 28;

void show_message(const std::vector<std::string_view>& lines);

// The same window as a question: true for Y, y or Enter, false for N, n or Esc; every other
// key, and a click, is ignored.
bool ask_yes_no(const std::vector<std::string_view>& lines);

// `text` as lines of the message's width, at most `most` of them; a longer text keeps its end,
// after "...".
std::vector<std::string> wrapped_lines(std::string_view text, std::size_t most);

// A message about one file or folder: the heading and the name on one line when both fit, else
// the heading and then the name over as many lines as it takes (three at most); then `reason`,
// a line too wide broken between words.
void show_message_about(std::string_view heading, std::string_view name,
                        const std::vector<std::string>& reason);

}  // namespace screen
