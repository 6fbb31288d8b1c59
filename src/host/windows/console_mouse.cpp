// MOUSE_EVENT records to mouse events.
#include "host/windows/console_mouse.h"

#include "host/text_screen.h"

namespace host {
namespace {

// The values of wincon.h, written out so that the translation is the same everywhere.
constexpr std::uint32_t left_button = 0x0001;   // FROM_LEFT_1ST_BUTTON_PRESSED
constexpr std::uint32_t moved = 0x0001;         // MOUSE_MOVED
constexpr std::uint32_t double_click = 0x0002;  // DOUBLE_CLICK
constexpr std::uint32_t wheeled = 0x0004;       // MOUSE_WHEELED

}  // namespace

std::optional<MouseEvent> console_mouse_event(const ConsoleMouseEvent& event) {
    if (event.row < 0 || event.row >= screen_rows || event.column < 0 ||
        event.column >= screen_columns) {
        return std::nullopt;  // beside the screen
    }
    MouseEvent result{MouseAction::click, static_cast<std::uint8_t>(event.row),
                      static_cast<std::uint8_t>(event.column)};
    if (event.event_flags == wheeled) {
        const auto turn = static_cast<std::int16_t>(event.button_state >> 16);
        if (turn == 0) return std::nullopt;
        result.action = turn > 0 ? MouseAction::wheel_up : MouseAction::wheel_down;
        return result;
    }
    // A press, not a release nor a motion, nor a press of another button only.
    if ((event.event_flags & ~double_click) != 0 || (event.event_flags & moved) != 0) {
        return std::nullopt;
    }
    if ((event.button_state & left_button) == 0) return std::nullopt;
    return result;
}

}  // namespace host
