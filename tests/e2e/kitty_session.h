// A program run in a real kitty terminal on a private X server (Xvfb), for the end-to-end tests
// of the keyboard protocol: keys go in as X key events (xdotool), the screen's text comes back
// through kitty's remote control, and both servers go away with the session.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_directory.h"

namespace e2e {

// What is missing to run kitty under Xvfb, as a message naming the Debian packages; empty
// when all is there.
std::string kitty_missing();

class KittySession {
  public:
    // Runs argv in `working_dir`, in a kitty window of 80 x 25 cells; throws
    // std::runtime_error when a server does not come up.
    KittySession(const std::vector<std::string>& argv, const std::filesystem::path& working_dir);
    ~KittySession();
    KittySession(const KittySession&) = delete;
    KittySession& operator=(const KittySession&) = delete;

    // Keys by their X names ("F1", "KP_Enter", "ctrl+s", "Escape", "Right", "x"), pressed in
    // turn.
    void press(const std::vector<std::string>& keys);
    std::string text();  // the screen's text, one line per row
    bool wait_for_text(std::string_view text,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20));
    const std::string& last_text() const { return last_text_; }

  private:
    test::TempDir dir_;
    pid_t xvfb_ = -1;
    pid_t kitty_ = -1;
    std::string display_;
    std::string socket_;
    std::string last_text_;
};

}  // namespace e2e
