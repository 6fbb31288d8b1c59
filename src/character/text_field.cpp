// The one-line editor in which the sheet's two names are typed.
#include <cstring>
#include <string_view>

#include "character/sheet.h"
#include "character/sheet_layout.h"
#include "host/paste.h"
#include "screen/keyboard.h"
#include "screen/kit.h"

namespace character {

void edit_text_field(char* text, std::uint16_t row, std::uint16_t column,
                     std::uint16_t max_length) {
    std::size_t length = std::strlen(text);
    screen::show_cursor();
    screen::set_cursor(row, column + static_cast<int>(length));
    for (;;) {
        screen::read_key();
        if (screen::current_key() == host::key_paste) {
            // Typed text: the characters the name can hold, no line break or Tab acting as a key.
            for (const char c : host::printable_cp437(host::pasted_text())) {
                if (length >= max_length) break;
                text[length++] = c;
            }
            text[length] = '\0';
            screen::print_at(row, column, bar_attribute, std::string_view(text, length));
            screen::set_cursor(row, column + static_cast<int>(length));
            continue;
        }
        if (screen::key_extended != 0) continue;
        const std::uint8_t code = screen::key_code;
        if (code == host::key_enter.code) break;
        if (code == host::key_backspace.code) {
            if (length == 0) continue;
            text[--length] = '\0';
            screen::print_at(row, column + static_cast<int>(length), bar_attribute, " ");
        } else if (code >= 32) {
            if (length >= max_length) continue;
            text[length++] = static_cast<char>(code);
            text[length] = '\0';
            screen::print_at(row, column, bar_attribute, std::string_view(text, length));
        } else {
            continue;  // other control codes, Esc and Tab among them: editing cannot be cancelled
        }
        screen::set_cursor(row, column + static_cast<int>(length));
    }
    screen::hide_cursor();
}

}  // namespace character
