// The file picker: a window listing one directory's subdirectories and matching files; the
// user walks into subdirectories and chooses a file. Its state is left in screen::kit_error.
#pragma once

#include <cstdint>
#include <string>

namespace screen {

// Whether the last pick ended before it read a key: a failure then (state 2 or 23) would come
// back at once every time the picker is shown again.
extern bool pick_read_no_key;

// The chosen file's full path, or an empty text when none was chosen.
std::string pick_file(int top, int left, int bottom, int right, int box_type,
                      std::uint8_t border_attribute, std::uint8_t window_attribute,
                      std::uint8_t bar_attribute, bool show_path, const char* pattern,
                      void (*on_open)());

}  // namespace screen
