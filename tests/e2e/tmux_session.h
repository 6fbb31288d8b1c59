// A program run in a private tmux server, for end-to-end tests: keys go in through send-keys,
// the screen comes back through capture-pane, and the server goes away with the session.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/process.h"
#include "e2e/terminal_screen.h"

namespace e2e {

using namespace std::chrono_literals;

struct SessionOptions {
    std::vector<std::string> command;   // argv, run without a shell
    std::filesystem::path working_dir;  // empty: the test's own
    // Set for the command after the defaults below; "NAME=value".
    std::vector<std::string> environment;
    // Removed from the command's environment unless `environment` sets them again.
    std::vector<std::string> unset_env;
    int columns = 80;
    int rows = 25;
    // false: the pane has no alternate screen (tmux's alternate-screen off), as in GNU screen
    // by default, on the Linux console and on serial lines
    bool alternate_screen = true;
};

// The options for a command, everything else as above.
SessionOptions session_options(std::vector<std::string> command,
                               std::filesystem::path working_dir = {});

// The command always starts with TERM=xterm-256color, COLORTERM=truecolor and LANG=C.UTF-8,
// and without NO_COLOR, FENEDIT_COLORS, ESCDELAY, LC_ALL and LC_CTYPE, so that the caller's
// environment changes nothing.
extern const std::vector<std::string> default_environment;
extern const std::vector<std::string> default_unset_env;

// Whether the tmux program can be run; the message says how to install it when not.
bool tmux_available();
extern const char* const tmux_missing_message;

// The base of every test that needs tmux: without it each fails, naming the package.
class InTmux : public testing::Test {
  protected:
    void SetUp() override {
        if (!tmux_available()) FAIL() << tmux_missing_message;
    }
};

class TmuxSession {
  public:
    // Starts the server and the command in a pane of the given size; throws std::runtime_error
    // when tmux is missing or refuses.
    explicit TmuxSession(const SessionOptions& options);
    ~TmuxSession();  // kills the server and removes its socket
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Keys by tmux's names: "Up", "Down", "Left", "Right", "Enter", "Escape", "Tab", "BSpace",
    // "PageUp", "PageDown", "Home", "End", "F1".."F12", "C-c"; each one is one key press.
    void send_keys(const std::vector<std::string>& keys);
    // Text typed as it stands (send-keys -l), UTF-8.
    void send_text(std::string_view text);
    // Raw bytes as the terminal would send them (send-keys -H), in one piece.
    void send_bytes(std::string_view bytes);

    test::TerminalModel capture();
    std::string capture_text();  // the screen's glyphs, one line per row

    // Polls the screen until the predicate holds, or the time is up; false then.
    bool wait_until(const std::function<bool(const test::TerminalModel&)>& done,
                    std::chrono::milliseconds timeout = 15s);
    bool wait_for_text(std::string_view text, std::chrono::milliseconds timeout = 15s);
    // The screen last seen by a wait, for failure messages.
    const test::TerminalModel& last_screen() const { return last_screen_; }

    bool has_exited();
    bool wait_for_exit(std::chrono::milliseconds timeout = 15s);
    // The exit code, or 128 + the signal that ended it; none while the command runs.
    std::optional<int> exit_status();
    int pid();  // the command's process

    void resize(int columns, int rows);

    // Any other tmux command on this server; throws if it fails. Returns its output.
    std::string tmux(const std::vector<std::string>& args);
    const std::string& socket_name() const { return socket_name_; }

  private:
    std::string pane_format(const std::string& format);
    std::filesystem::path status_file() const;

    std::string socket_name_;
    std::filesystem::path socket_path_;
    test::TempDir status_dir_;  // where the wrapper leaves the command's exit status
    int columns_;
    int rows_;
    test::TerminalModel last_screen_;
};

}  // namespace e2e
