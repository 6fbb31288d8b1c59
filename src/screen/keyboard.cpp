#include "screen/keyboard.h"

#include "host/backend.h"

namespace screen {

std::uint8_t key_code = 0;
std::uint8_t key_extended = 0;

void read_key() {
    const std::uint8_t first = host::console_read();
    // Only a first code of 0 announces an extended key; 0xE0 is an ordinary character.
    if (first == 0) {
        key_extended = 1;
        key_code = host::console_read();
    } else {
        key_extended = 0;
        key_code = first;
    }
}

void wait_ms(std::int32_t ms) {
    const std::int64_t target = host::clock_ms() + ms;
    // The clock may wake us early; sleeping, not spinning, keeps the CPU free.
    while (host::clock_ms() < target) host::clock_sleep_until(target);
}

}  // namespace screen
