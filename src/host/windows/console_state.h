// The Windows console's own state while the program runs: input without processed keys (so
// Ctrl+C is the key 0x03), a screen buffer of the program's own in place of the user's, modes
// and code pages, each put back on every way out: the end of the run, exit, a crash, Ctrl+Break
// and closing the window.
#pragma once

#include <windows.h>

namespace host {

// Takes over the console of standard input and output; false when either is no console.
bool console_start();

// Gives the console back as it was. Safe to call twice and from the control handler's thread.
void console_restore();

// Signalled when Ctrl+Break, closing the window or logging off asks the program to end; the
// waits watch it, so that the program ends between two steps, never inside a save.
HANDLE console_stop_event();

// Gives the console back and ends the process as Ctrl+Break ends a Windows program.
[[noreturn]] void console_end_by_request();

HANDLE console_input();
// The program's own screen buffer, active while it runs.
HANDLE console_output();

// Makes the program's buffer as large as a window of `window`'s size, and the window show all of
// it: no scrollback, nothing to scroll.
void console_fit_buffer(const SMALL_RECT& window);

}  // namespace host
