// The screen kit: windows that put back what lay under them, text written straight into the
// text screen, the cursor, highlight bars and reading a cell back. Failures are reported only
// through kit_error. Rows and columns count from 0 at the top-left.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "host/text_screen.h"

namespace screen {

// Codes of kit_error, as the window calls leave it, and of the file picker's state.
constexpr int kit_ok = 0;
constexpr int kit_escape = 1;  // the user left the file picker with Esc
constexpr int kit_out_of_memory = 2;
constexpr int kit_no_window = 4;  // close_window with no window open
constexpr int kit_bad_corners = 5;
constexpr int kit_bad_box_type = 9;
constexpr int kit_directory_failed = 23;  // changing into a chosen directory failed
constexpr int kit_nothing_to_list = 24;
// The directory the picker started in can no longer be reached (removed or renamed while it was
// open, or before it started): no listing can ever succeed again.
constexpr int kit_start_directory_gone = 25;
// The path of the directory the picker starts in is longer than the system can report.
constexpr int kit_start_path_too_long = 26;

// The kit's error state: the last failure of open_window or close_window, which a success
// does not clear. Shared with the callers, which read it right after a call that can fail.
extern int kit_error;

// Box types: 0 single line, 1 double line, 2 single across and double down, 3 double across
// and single down, 4 solid blocks, 5 no border.
int open_window(int top, int left, int bottom, int right, int box_type,
                std::uint8_t border_attribute, std::uint8_t interior_attribute);
void close_window();
int open_window_count();

void clear_screen(std::uint8_t attribute);
void print_at(int row, int column, std::uint8_t attribute, std::string_view text);
void set_cursor(int row, int column);
void hide_cursor();
void show_cursor();
void recolor_cells(std::uint8_t attribute, int count);
host::Cell read_screen_char();

// Cuts trailing blanks and codes 9 to 13 from a NUL-terminated text, in place.
void trim_trailing_blanks(char* text);

// The decimal text of `value` right-justified in `width` cells, NUL-terminated in `buffer`;
// never writes past the buffer, cutting the text if it does not fit.
void format_number(std::span<char> buffer, unsigned value, int width);

// Test seam: the next `count` windows open, every later one fails as if memory were short.
// A negative count lifts the limit.
void limit_window_memory(int count);

// Closes every window without restoring, forgets the cursor shape, the last key, kit_error and
// the last pick: a new run's kit.
void reset_kit();

}  // namespace screen
