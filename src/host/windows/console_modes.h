// What the program asks of the console while it runs, worked out from what the user had: the
// input mode and the output code page.
#pragma once

#include <windows.h>

namespace host {

// Key, window and (unless it is left to the console) mouse events, without Ctrl+C as a signal,
// line editing or escape sequences. Without the mouse, Quick Edit stays as the user set it, so
// that text can still be selected; the user's insert mode is kept either way.
DWORD program_input_mode(DWORD users_mode, bool mouse);

// The screen's glyphs are code page 437's, and a console in a raster font draws each cell through
// the output code page: 0 when the user's already is 437 (nothing to change), else 437.
UINT program_output_code_page(UINT users_code_page);

}  // namespace host
