// The backend for a user's run: keys from the terminal, the monotonic clock, and the screen
// drawn on the terminal, frame by frame, with one write() each.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/backend.h"
#include "host/code_queue.h"
#include "host/mouse.h"
#include "host/paste.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/renderer.h"
#include "host/terminal/tty.h"

namespace host {

struct TerminalOptions {
    RenderSettings render;
    int escape_delay_ms = default_escape_delay_ms;
    bool locale_input = false;  // typed bytes in the locale's character set, not UTF-8
    // Ask the terminal whether a lone Esc is alone (device attributes), at start and after it.
    bool ask_terminal = false;
    // Ask for the kitty keyboard protocol too, and push it when the terminal has it.
    bool kitty_keys = false;
    bool mouse = false;  // report clicks and the wheel
    // Ask whether the terminal has synchronized output (mode 2026) and, where it does, send
    // big frames inside it, so that they never show half drawn (FENEDIT_SYNC=0: never).
    bool synchronized_frames = false;
    // What the environment asks for that cannot be had, one line each, for standard error.
    std::vector<std::string> warnings;
};

// The options the environment asks for: colours, the character set, the Esc wait (ESCDELAY,
// or longer over ssh), the keyboard protocol (FENEDIT_KEYS=legacy: none). `codeset` is the
// locale's, as nl_langinfo(CODESET) names it; FENEDIT_CHARSET overrides it. FENEDIT_MOUSE is
// only checked here: whether the mouse is wanted is mouse_wanted()'s.
TerminalOptions terminal_options(const char* fenedit_colors, const char* no_color,
                                 const char* colorterm, const char* term, const char* escdelay,
                                 const char* ssh_connection, const char* ssh_tty,
                                 const char* codeset, const char* fenedit_charset = nullptr,
                                 const char* fenedit_keys = nullptr,
                                 const char* fenedit_mouse = nullptr);

// Whether the locale the environment names for characters (LC_ALL, else LC_CTYPE, else LANG)
// is UTF-8 or C, which both get UTF-8: then the C library's locale is not needed at all.
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

// The same from the process's environment and locale, which it sets from the environment
// when the character set is not UTF-8.
TerminalOptions terminal_options_from_environment();

// Sends `bytes` then `then` to the terminal; false when they may not all have arrived.
using TerminalWriter = bool (*)(std::string_view bytes, std::string_view then);

// Needs tty_start() first. The signals that end the program restore the terminal and exit
// with 128 + the signal's number from inside the wait that sees them.
class TerminalBackend : public Backend {
  public:
    TerminalBackend(int in_fd, const TerminalOptions& options, TerminalWriter write = tty_write);

    std::uint8_t read_code() override;
    std::int64_t now_ms() override;
    void sleep_until(std::int64_t ms) override;
    void present(const TextScreen& screen) override;
    bool ending() override;
    void repaint() override;

    // Before the terminal is given back: waits, a second at most (the Esc wait at most for a
    // terminal that has not answered once), for the answers the terminal still owes, and
    // swallows them, so that none reaches the shell after the run.
    void take_owed_answers();

  private:
    // Waits for key bytes or a signal, until the key decoder's deadline if it has one.
    void wait_for_input();
    void handle_signals();
    // Sends what the terminal lacks of `now`, which becomes the screen it shows, or the
    // too-small line.
    void update_terminal(const TextScreen& now);
    // The whole screen again, after a resize or a resume.
    void redraw();
    // After a stop: raw mode and the screen again, every cell.
    void set_up_again();
    void send_query();
    // Writes bytes, after the startup queries while they are still unsent.
    bool send(std::string_view bytes);
    void send_startup_queries();
    // Gives the terminal back and stops, as SIGTSTP does; set up again on continuing.
    void suspend();
    // Takes the decoded codes and the mouse reports among them into the queues.
    void queue(const std::vector<std::uint8_t>& decoded);

    int in_fd_;
    TerminalOptions options_;
    TerminalWriter write_;
    KeyDecoder decoder_;
    CodeQueue queued_;
    TerminalSize size_;
    // The screen last presented, which the frames sent have drawn unless !have_sent_; one
    // copy, since the next screen is drawn against it straight from the caller's.
    TextScreen screen_{};
    bool have_screen_ = false;
    bool have_sent_ = false;  // false: the next frame draws every cell
    TerminalState terminal_;  // what the frames sent so far left on the terminal
    bool showing_too_small_ = false;
    std::string startup_queries_;  // not yet sent
    std::int64_t start_ns_;
};

}  // namespace host
