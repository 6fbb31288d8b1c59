#include "screen/keyboard.h"

#include "host/backend.h"

namespace screen {

std::uint8_t key_code = 0;
std::uint8_t key_extended = 0;

void read_key() {
    std::uint8_t first = host::console_read();
    // Ctrl+L draws the screen again on every screen, and is no key of any.
    while (first == host::key_ctrl_l.code) {
        host::repaint_screen();
        first = host::console_read();
    }
    // Only a first code of 0 announces an extended key; 0xE0 is an ordinary character.
    if (first == 0) {
        key_extended = 1;
        key_code = host::console_read();
    } else {
        key_extended = 0;
        key_code = first;
    }
}

std::optional<host::MouseEvent> last_click() {
    if (current_key() != host::key_mouse) return std::nullopt;
    const host::MouseEvent event = host::mouse_event();
    if (event.action != host::MouseAction::click) return std::nullopt;
    return event;
}

int last_wheel_turn() {
    if (current_key() != host::key_mouse) return 0;
    switch (host::mouse_event().action) {
        case host::MouseAction::wheel_up:
            return -1;
        case host::MouseAction::wheel_down:
            return 1;
        case host::MouseAction::click:
            break;
    }
    return 0;
}

void read_key_or_click() {
    do {
        read_key();
    } while (last_wheel_turn() != 0);
}

void wait_ms(std::int32_t ms) {
    const std::int64_t target = host::clock_ms() + ms;
    // The clock may wake us early; sleeping, not spinning, keeps the CPU free.
    while (host::clock_ms() < target) host::clock_sleep_until(target);
}

}  // namespace screen
