/*
 * Hands out codes one at a time and keeps the queued mouse events and pastes in step with them.
 */
#include "host/code_queue.h"

#include <utility>

#include "host/paste.h"

namespace host {

std::uint8_t CodeQueue::take() {
    const std::uint8_t code = codes.front();
    codes.pop_front();
    if (after_zero && code == key_mouse.code && !mouse_events.empty()) {
        set_mouse_event(mouse_events.front());
        mouse_events.pop_front();
    }
    if (after_zero && code == key_paste.code && !pastes.empty()) {
        set_pasted_text(std::move(pastes.front()));
        pastes.pop_front();
    }
    // A 0 that follows an announcing 0 is itself a scan code, so it announces nothing.
    after_zero = !after_zero && code == 0;
    return code;
}

}  // namespace host
