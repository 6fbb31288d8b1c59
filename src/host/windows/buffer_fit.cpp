#include "host/windows/buffer_fit.h"

namespace host {

bool BufferFit::fit_now(const BufferLayout& layout, std::int64_t now_ms) {
    const bool fitted = layout.buffer_columns == layout.window_columns &&
                        layout.buffer_rows == layout.window_rows && layout.window_top == 0 &&
                        layout.window_left == 0;
    if (fitted) {
        waiting_.reset();
        return false;
    }
    if (waiting_ != layout) {
        waiting_ = layout;
        since_ms_ = now_ms;
        return false;
    }
    if (now_ms - since_ms_ < buffer_settle_ms) return false;
    waiting_.reset();
    return true;
}

}  // namespace host
