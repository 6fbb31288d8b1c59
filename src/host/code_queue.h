// The console codes a backend has decoded and not yet handed out, with the mouse reports and
// pasted texts that some of them announce; the same in both backends.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "host/mouse.h"

namespace host {

struct CodeQueue {
    std::deque<std::uint8_t> codes;
    std::deque<MouseEvent> mouse_events;  // one for each key_mouse in codes
    std::deque<std::string> pastes;       // one for each key_paste in codes
    bool after_zero = false;              // the last code handed out announced a scan code

    bool empty() const { return codes.empty(); }
    // The next code; where it is a mouse report's or a paste's scan code, their event or text
    // is made the current one. Needs a code.
    std::uint8_t take();
};

}  // namespace host
