// The backend for a user's run on Windows: keys from the console's input events, the
// performance counter as the clock, and the screen written as console cells into the program's
// own buffer, only the rectangle that changed in each frame; the window's size checked at every
// key wait as well as on its events.
#pragma once

#include <cstdint>
#include <deque>

#include "host/backend.h"
#include "host/code_queue.h"
#include "host/mouse.h"
#include "host/windows/buffer_fit.h"
#include "host/windows/console_keys.h"

namespace host {

// Needs console_start() first.
class ConsoleBackend : public Backend {
  public:
    ConsoleBackend();

    std::uint8_t read_code() override;
    std::int64_t now_ms() override;
    void sleep_until(std::int64_t ms) override;
    void present(const TextScreen& screen) override;
    void repaint() override { have_sent_ = false; }

  private:
    void read_events();
    // Whether the window's place or size changed since last measured.
    bool measure_window();
    bool set_window(int top, int left, int rows, int columns);
    // Every cell again, after a resize.
    void redraw();
    void show();

    ConsoleKeys keys_;
    BufferFit buffer_fit_;
    CodeQueue queued_;
    int window_top_ = 0, window_left_ = 0, window_rows_ = 0, window_columns_ = 0;
    TextScreen wanted_{};
    TextScreen sent_{};
    bool have_wanted_ = false;
    bool have_sent_ = false;  // false: the next frame draws every cell
    bool showing_too_small_ = false;
    std::int64_t start_ticks_ = 0;
    std::int64_t ticks_per_second_ = 1;
};

}  // namespace host
