// The key reader and the delay that every screen uses.
#pragma once

#include <cstdint>
#include <optional>

#include "host/keys.h"
#include "host/mouse.h"

namespace screen {

// The last key read_key read: its code, and 1 when it was an extended key. Shared by every
// screen: each key loop reads the key it waited for here, and reset_kit clears them.
extern std::uint8_t key_code;
extern std::uint8_t key_extended;

// Waits for a key and sets key_code and key_extended. Ctrl+L is taken here: it has every
// cell sent again and the wait goes on.
void read_key();

// The last key as one value, so that a plain code is never taken for an extended one.
inline host::Key current_key() {
    return host::Key{key_code, key_extended != 0};
}

// The last key's click of the mouse, when it was one (not a turn of the wheel).
std::optional<host::MouseEvent> last_click();

// The last key's turn of the mouse wheel: -1 away from the user (up), 1 towards, 0 none.
int last_wheel_turn();

// Waits for a key, a click being one; a turn of the wheel is none, since it chooses nothing.
void read_key_or_click();

// Returns once at least `ms` milliseconds have passed by the program clock.
void wait_ms(std::int32_t ms);

}  // namespace screen
