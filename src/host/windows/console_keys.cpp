#include "host/windows/console_keys.h"

#include <array>
#include <optional>

#include "host/cp437.h"
#include "host/keys.h"

namespace host {
namespace {

// A key that a console may report without a character: its scan code, its virtual key, and
// the key it is.
struct NamedKey {
    std::uint16_t scan_code;
    std::uint16_t virtual_key;
    Key key;
};

constexpr std::array<NamedKey, 26> named_keys = {{
    {0x01, 0x1B, key_esc},  // wine reports these four without their character
    {0x1C, 0x0D, key_enter},       {0x0E, 0x08, key_backspace},
    {0x0F, 0x09, key_tab},         {0x48, 0x26, key_up},
    {0x50, 0x28, key_down},        {0x4B, 0x25, key_left},
    {0x4D, 0x27, key_right},       {0x49, 0x21, key_pgup},
    {0x51, 0x22, key_pgdn},        {0x47, 0x24, key_home},
    {0x4F, 0x23, key_end},         {0x52, 0x2D, key_insert},
    {0x53, 0x2E, key_delete},      {0x3B, 0x70, key_f1},
    {0x3C, 0x71, Key{0x3C, true}},  // F2 to F9
    {0x3D, 0x72, Key{0x3D, true}}, {0x3E, 0x73, Key{0x3E, true}},
    {0x3F, 0x74, Key{0x3F, true}}, {0x40, 0x75, Key{0x40, true}},
    {0x41, 0x76, Key{0x41, true}}, {0x42, 0x77, Key{0x42, true}},
    {0x43, 0x78, Key{0x43, true}}, {0x44, 0x79, key_f10},
    {0x57, 0x7A, key_f11},  // F11 and F12 scan as 0x57 and 0x58 but read as 0x85 and 0x86
    {0x58, 0x7B, key_f12},
}};

std::optional<Key> named_key(const ConsoleKeyEvent& event) {
    for (const NamedKey& entry : named_keys) {
        const bool match = event.scan_code != 0 ? entry.scan_code == event.scan_code
                                                : entry.virtual_key == event.virtual_key;
        if (match) return entry.key;
    }
    return std::nullopt;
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
    if (!event.down) return;
    std::vector<std::uint8_t> once;
    const char32_t unit = event.unit;
    if (event.alt && event.virtual_key == '0') {
        // Alt+0 saves on the sheet, where a terminal's F10 may open its menu instead
        once = {0, key_alt_0.code};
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
    } else if (const auto key = named_key(event)) {
        if (key->extended) once.push_back(0);
        once.push_back(key->code);
    }
    for (int i = 0; i < std::max<int>(1, event.repeat); ++i) {
        codes.insert(codes.end(), once.begin(), once.end());
    }
}

}  // namespace host
