// Standard output through the ANSI console driver: text and escape sequences that the driver
// places and colours on the text screen, moving the cursor as it goes.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

void console_write(std::string_view bytes);

// The driver's current attribute, which carries over from one write to the next.
std::uint8_t console_attribute();

// Between writes the driver keeps host_state.console, which reset_host puts back as at
// power-on: attribute 0x07, no sequence half read.

}  // namespace host
