// The mouse beside the keys: a click or a turn of the wheel arrives as the key `key_mouse`,
// and what it was is then read with mouse_event(). Screens that take no mouse ignore the key,
// as they ignore every extended key they do not know.
#pragma once

#include <cstdint>

#include "host/keys.h"

namespace host {

// No PC scan code: the console delivers it only for the mouse.
constexpr Key key_mouse{0xFE, true};

enum class MouseAction : std::uint8_t { click, wheel_up, wheel_down };

// On the 80 x 25 screen, row and column from 0.
struct MouseEvent {
    MouseAction action = MouseAction::click;
    std::uint8_t row = 0;
    std::uint8_t column = 0;
    friend constexpr bool operator==(MouseEvent, MouseEvent) = default;
};

// The event the last key_mouse read stands for.
MouseEvent mouse_event();
// For the backends, as they hand out key_mouse.
void set_mouse_event(MouseEvent event);

// Whether the console should report the mouse: not after --no-mouse (mouse_off()), nor with
// FENEDIT_MOUSE=0 in the environment, so that the terminal keeps it for selecting text.
bool mouse_wanted();
void mouse_off();

}  // namespace host
