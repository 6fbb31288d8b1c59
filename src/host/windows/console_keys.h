// Windows console key events to console codes: characters from their UTF-16 code units through
// CP437, as the terminal's keys are; keys without a character from their PC scan codes (or their
// virtual keys when a console reports no scan code), with Shift, Ctrl or Alt as the PC's own
// codes for them; Alt with the keypad's digits composes the character the console then sends.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

// The parts of a KEY_EVENT_RECORD that tell the key.
struct ConsoleKeyEvent {
    bool down;
    std::uint16_t repeat;
    std::uint16_t virtual_key;
    std::uint16_t scan_code;
    char16_t unit;                    // the UTF-16 code unit typed, 0 for none
    std::uint32_t control_state = 0;  // dwControlKeyState: modifiers, locks, ENHANCED_KEY
};

class ConsoleKeys {
  public:
    // Appends the codes of the key, once for each repeat.
    void translate(const ConsoleKeyEvent& event, std::vector<std::uint8_t>& codes);

  private:
    char16_t high_surrogate_ = 0;  // the first half of a character outside the BMP
};

}  // namespace host
