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
// when it is no terminal or will not take raw mode. Also restores the terminal at exit and on
// a crash.
bool tty_start(int in_fd, int out_fd);

// Gives the terminal back as it was, as far as it takes it: a terminal that takes no output
// (a stalled link, XOFF) holds this only briefly. Safe in a signal handler and when called
// twice.
void tty_restore();

// Sets the terminal up again after the process was stopped; false when raw mode did not come
// back whole.
bool tty_resume();

// Gives the terminal back and stops the process, as SIGTSTP would, with the terminal still
// given back on return. True once continued (a SIGCONT follows, which sets it up); false when
// the stop was discarded because nobody could continue us (an orphaned process group).
bool tty_suspend();

// Pushes the kitty keyboard protocol (flags 1: keys disambiguated) onto the terminal's stack;
// from here on every way out pops it before leaving the alternate screen, and a resume pushes
// it again.
void tty_push_keyboard_protocol();

// Turns on the mouse reports (SGR, presses and the wheel: modes 1006 and 1000), and again on
// every resume. The leave bytes always turn them off.
void tty_enable_mouse();

TerminalSize tty_size();

// The file descriptor that becomes readable when a signal came, for poll().
int tty_signal_fd();

// Whether a signal that ends the run came; it stays to be taken.
bool tty_ending_signal_came();

// The signals that came since the last call, in order.
std::vector<int> tty_take_signals();

// Whether the enter bytes still wait for the next write, the first frame's.
bool tty_enter_pending();

// Writes all the bytes, `bytes` then `then`, in one write() unless the terminal takes fewer.
// False when they did not all go: a failure, a terminal that took nothing for seconds (the
// first frame waits for it, as a blocking write does), or a signal that ends the run came
// before the terminal took them all.
bool tty_write(std::string_view bytes, std::string_view then = {});

// From here on a write to a closed pipe fails (EPIPE) instead of ending the process.
void tty_ignore_closed_pipes();

// Why a terminal of the kind TERM names (nullptr: unset) cannot show the screen, as one line;
// nullptr when it can.
const char* tty_unusable_reason(const char* term);

}  // namespace host
