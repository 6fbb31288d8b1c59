// Windows console mouse events (MOUSE_EVENT records) as the mouse events the screens take: a
// press of the left button (a double click is one more press) or a turn of the wheel.
#pragma once

#include <cstdint>
#include <optional>

#include "host/mouse.h"

namespace host {

// The parts of a MOUSE_EVENT_RECORD that tell the event; the position counted from the
// screen's top-left cell.
struct ConsoleMouseEvent {
    std::uint32_t button_state;  // dwButtonState: the wheel's turn in its high word
    std::uint32_t event_flags;   // dwEventFlags
    int column, row;
};

std::optional<MouseEvent> console_mouse_event(const ConsoleMouseEvent& event);

}  // namespace host
