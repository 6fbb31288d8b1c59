#include "host/windows/console_keys.h"

#include <windows.h>

#include <array>
#include <optional>

#include "host/cp437.h"
#include "host/keys.h"

namespace host {
namespace {

// A key that a console may report without a character: its scan code, its virtual key, the
// key it is, and the PC's extended codes for it with Shift, Ctrl and Alt (0: as the plain key).
struct NamedKey {
    std::uint16_t scan_code;
    std::uint16_t virtual_key;
    Key key;
    std::uint8_t shift, ctrl, alt;
};

constexpr std::array<NamedKey, 26> named_keys = {{
    {0x01, 0x1B, key_esc, 0, 0, 0},  // wine reports these four without their character
    {0x1C, 0x0D, key_enter, 0, 0, 0},        {0x0E, 0x08, key_backspace, 0, 0, 0},
    {0x0F, 0x09, key_tab, 0x0F, 0x94, 0xA5},  // Shift+Tab is the PC's back tab, no Tab
    {0x48, 0x26, key_up, 0, 0x8D, 0x98},     {0x50, 0x28, key_down, 0, 0x91, 0xA0},
    {0x4B, 0x25, key_left, 0, 0x73, 0x9B},   {0x4D, 0x27, key_right, 0, 0x74, 0x9D},
    {0x49, 0x21, key_pgup, 0, 0x84, 0x99},   {0x51, 0x22, key_pgdn, 0, 0x76, 0xA1},
    {0x47, 0x24, key_home, 0, 0x77, 0x97},   {0x4F, 0x23, key_end, 0, 0x75, 0x9F},
    {0x52, 0x2D, key_insert, 0, 0x92, 0xA2}, {0x53, 0x2E, key_delete, 0, 0x93, 0xA3},
    {0x3B, 0x70, key_f1, 0x54, 0x5E, 0x68},  {0x3C, 0x71, key_f2, 0x55, 0x5F, 0x69},
    {0x3D, 0x72, key_f3, 0x56, 0x60, 0x6A},  {0x3E, 0x73, key_f4, 0x57, 0x61, 0x6B},
    {0x3F, 0x74, key_f5, 0x58, 0x62, 0x6C},  {0x40, 0x75, key_f6, 0x59, 0x63, 0x6D},
    {0x41, 0x76, key_f7, 0x5A, 0x64, 0x6E},  {0x42, 0x77, key_f8, 0x5B, 0x65, 0x6F},
    {0x43, 0x78, key_f9, 0x5C, 0x66, 0x70},  {0x44, 0x79, key_f10, 0x5D, 0x67, 0x71},
    {0x57, 0x7A, key_f11, 0x87, 0x89, 0x8B},  // F11 and F12 scan as 0x57 and 0x58 but read
    {0x58, 0x7B, key_f12, 0x88, 0x8A, 0x8C},  // as 0x85 and 0x86
}};

// The keypad's digit keys, by scan code: the same as the arrows' and Home's, but without
// ENHANCED_KEY.
constexpr std::array<std::uint16_t, 10> keypad_digits = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                         0x4C, 0x4D, 0x47, 0x48, 0x49};

const NamedKey* named_key(const ConsoleKeyEvent& event) {
    for (const NamedKey& entry : named_keys) {
        const bool match = event.scan_code != 0 ? entry.scan_code == event.scan_code
                                                : entry.virtual_key == event.virtual_key;
        if (match) return &entry;
    }
    return nullptr;
}

bool is_keypad_digit(const ConsoleKeyEvent& event) {
    if (event.virtual_key >= VK_NUMPAD0 && event.virtual_key <= VK_NUMPAD9) return true;
    if ((event.control_state & ENHANCED_KEY) != 0) return false;
    for (const std::uint16_t scan : keypad_digits) {
        if (scan == event.scan_code) return true;
    }
    return false;
}

// The code of a typed character: controls as they are (Ctrl+A is 1, Enter 13), the rest
// through CP437.
std::optional<std::uint8_t> typed_code(char32_t c) {
    if (c < 0x20) return static_cast<std::uint8_t>(c);
    if (c == 0x7F) return key_backspace.code;  // Ctrl+Backspace
    return unicode_to_cp437(c);
}

}  // namespace

void ConsoleKeys::translate(const ConsoleKeyEvent& event, std::vector<std::uint8_t>& codes) {
    const std::uint32_t state = event.control_state;
    const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    const bool shift = (state & SHIFT_PRESSED) != 0;
    if (!event.down) {
        // Alt+keypad digits: the character comes with Alt's release.
        if (event.virtual_key == VK_MENU && event.unit != 0) {
            high_surrogate_ = 0;
            if (const auto code = typed_code(event.unit)) codes.push_back(*code);
        }
        return;
    }
    // Ctrl and Alt together are AltGr, which types characters.
    const bool alt_only = alt && !ctrl;
    if (alt_only && is_keypad_digit(event)) return;  // composing, with Alt held
    const NamedKey* named = named_key(event);
    std::uint8_t modified = 0;
    if (named != nullptr)
        modified = alt_only ? named->alt : ctrl ? named->ctrl : shift ? named->shift : 0;
    std::vector<std::uint8_t> once;
    const char32_t unit = event.unit;
    if (alt_only && event.virtual_key == '0') {
        // Alt+0 saves on the sheet, where a terminal's F10 may open its menu instead
        once = {0, key_alt_0.code};
    } else if (alt && named != nullptr && named->key == key_backspace) {
        // Alt+Backspace undoes on the sheet; wine's console on a terminal reports the ESC DEL
        // it is sent as with Ctrl held too
        once = {0, key_alt_backspace.code};
    } else if (modified != 0) {
        once = {0, modified};
    } else if (unit >= 0xD800 && unit < 0xDC00) {
        high_surrogate_ = event.unit;
        return;
    } else if (unit >= 0xDC00 && unit < 0xE000) {
        if (high_surrogate_ == 0) return;
        const char32_t c = 0x10000 + ((high_surrogate_ - 0xD800u) << 10) + (unit - 0xDC00);
        high_surrogate_ = 0;
        if (const auto code = typed_code(c)) once.push_back(*code);
    } else if (unit != 0) {
        high_surrogate_ = 0;
        if (const auto code = typed_code(unit)) once.push_back(*code);
    } else if (named != nullptr) {
        if (named->key.extended) once.push_back(0);
        once.push_back(named->key.code);
    }
    for (int i = 0; i < std::max<int>(1, event.repeat); ++i) {
        codes.insert(codes.end(), once.begin(), once.end());
    }
}

}  // namespace host
