// When the program's screen buffer is fitted back to its window. A grow comes in two steps (the
// buffer first, then the window, as `mode con` and the properties dialog make it): fitting the
// buffer after the first would leave the window no room for the second, so a buffer larger than
// its window is fitted only once it has stayed so for a while.
#pragma once

#include <cstdint>
#include <optional>

namespace host {

struct BufferLayout {
    int buffer_columns, buffer_rows;
    int window_top, window_left, window_rows, window_columns;
    friend constexpr bool operator==(const BufferLayout&, const BufferLayout&) = default;
};

// How long a layout must stand before the buffer is fitted to it.
constexpr std::int64_t buffer_settle_ms = 250;

class BufferFit {
  public:
    // Whether to fit the buffer to the window now, `layout` being measured at `now_ms`.
    bool fit_now(const BufferLayout& layout, std::int64_t now_ms);

  private:
    std::optional<BufferLayout> waiting_;
    std::int64_t since_ms_ = 0;
};

}  // namespace host
