// The terminal's own state while the program runs: raw input, the alternate screen, no
// autowrap, the cursor, and the signals, each undone in reverse order on every way out.
#pragma once

#include <string_view>
#include <vector>

#include "host/terminal/renderer.h"

namespace host {

// What the program sends on entering and on leaving; leaving undoes entering step by step.
extern const std::string_view tty_enter_bytes;
extern const std::string_view tty_leave_bytes;

// Takes over the terminal on `in_fd` and `out_fd` and catches the signals; false (errno set)
// when it is no terminal. Also restores the terminal at exit and on a crash.
bool tty_start(int in_fd, int out_fd);

// Gives the terminal back as it was. Safe in a signal handler and when called twice.
void tty_restore();

// Sets the terminal up again after the process was stopped.
void tty_resume();

// Gives the terminal back and stops the process, as SIGTSTP would; returns once continued,
// with the terminal still given back (a SIGCONT follows, which sets it up).
void tty_suspend();

TerminalSize tty_size();

// The file descriptor that becomes readable when a signal came, for poll().
int tty_signal_fd();

// The signals that came since the last call, in order.
std::vector<int> tty_take_signals();

// Writes all the bytes, in one write() unless the terminal takes fewer.
bool tty_write(std::string_view bytes);

}  // namespace host
