// The file picker: a window listing one directory's subdirectories and matching files; the
// user walks into subdirectories and chooses a file.
#pragma once

#include <cstdint>
#include <string>

namespace screen {

struct PickerArguments {
    int top, left, bottom, right, box_type;  // the window, as open_window takes it
    std::uint8_t border_attribute, window_attribute, bar_attribute;
    bool show_path;       // the directory and the pattern as the window's title
    const char* pattern;  // "*" and "?", letters matched whatever their case
    void (*on_open)();    // called each time a listing's window has been drawn, or nullptr
};

struct PickResult {
    std::string path;  // the chosen file's full path; empty when none was chosen
    int state;         // kit_ok when a file was chosen, else why not (kit_escape, ...)
    // Whether the pick read a key: a failure before any key (state 2 or 23) would come back at
    // once every time the picker is shown again.
    bool read_a_key;
};

PickResult pick_file(const PickerArguments& arguments);

}  // namespace screen
