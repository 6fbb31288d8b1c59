/*
 * Turns a stream of bytes into cells and cursor moves on the shared text_screen. console_write
 * runs a parser of three states: plain text goes to put_run in bulk, control characters to
 * put_character, and the final byte of a sequence to finish_sequence, which moves the cursor,
 * clears or recolours. The attribute and any half-read sequence live in host_state, so a sequence
 * split between two writes resumes where it stopped.
 */
#include "host/console.h"

#include <algorithm>
#include <array>

#include "host/host_state.h"
#include "host/pc_colours.h"
#include "host/text_screen.h"

namespace host {
namespace {

using Parse = ConsoleDriverState::Parse;

ConsoleDriverState& driver() {
    return host_state.console;
}

// The ranges overlap, which is fine for a forward copy to lower addresses. The new bottom row
// takes the current attribute, so scrolling under a blue background brings in a blue row.
void scroll_up() {
    auto& cells = text_screen.cells;
    std::copy(cells.begin() + screen_columns, cells.end(), cells.begin());
    std::fill(cells.end() - screen_columns, cells.end(), Cell{' ', driver().attribute});
}

void next_line() {
    auto& cursor = text_screen.cursor;
    cursor.column = 0;
    if (cursor.row == screen_rows - 1) {
        scroll_up();
    } else {
        ++cursor.row;
    }
}

void put_character(std::uint8_t c) {
    auto& cursor = text_screen.cursor;
    switch (c) {
        case '\r':
            cursor.column = 0;
            return;
        case '\n':
            next_line();
            return;
        case '\b':
            cursor.column = std::max(0, cursor.column - 1);
            return;
        case '\a':
            return;
        default:
            break;
    }
    text_screen.at(cursor.row, cursor.column) = Cell{c, driver().attribute};
    // Wraps as soon as the last column is filled, so the column is back in range before the next
    // byte; filling the bottom right cell scrolls the screen.
    if (++cursor.column == screen_columns) next_line();
}

// A missing parameter and a 0 both give the fallback, so ESC[H and ESC[0;0H go to the same top
// left cell.
int parameter(int index, int fallback) {
    return index < driver().count && driver().parameters[static_cast<std::size_t>(index)] > 0
               ? driver().parameters[static_cast<std::size_t>(index)]
               : fallback;
}

// Applies the parameters in order to one attribute byte: the low three bits are the foreground,
// 0x08 is bright, and the three bits from 0x10 up are the background. ESC[0;1;30;47m steps through
// 0x07, 0x0F, 0x08 and 0x78.
void select_graphic_rendition() {
    auto& a = driver().attribute;
    // ESC[m carries no parameter but still makes one pass, with p as 0, which resets the
    // attribute.
    const int count = std::max(driver().count, 1);
    for (int i = 0; i < count; ++i) {
        const int p = i < driver().count ? driver().parameters[static_cast<std::size_t>(i)] : 0;
        if (p == 0) {
            a = 0x07;
        } else if (p == 1) {
            a = static_cast<std::uint8_t>(a | 0x08);
        } else if (p >= 30 && p <= 37) {
            a = static_cast<std::uint8_t>((a & 0xF8) |
                                          pc_of_ansi[static_cast<std::size_t>(p - 30)]);
        } else if (p >= 40 && p <= 47) {
            a = static_cast<std::uint8_t>((a & 0x8F) |
                                          (pc_of_ansi[static_cast<std::size_t>(p - 40)] << 4));
        }
    }
}

void finish_sequence(std::uint8_t final_byte) {
    auto& cursor = text_screen.cursor;
    switch (final_byte) {
        case 'H':
        case 'f':
            cursor.row = std::clamp(parameter(0, 1), 1, screen_rows) - 1;
            cursor.column = std::clamp(parameter(1, 1), 1, screen_columns) - 1;
            break;
        case 'J':
            if (parameter(0, 0) == 2) {
                // Blanks carry the current attribute, so a background chosen before ESC[2J colours
                // the whole screen.
                text_screen.cells.fill(Cell{' ', driver().attribute});
                cursor.row = 0;
                cursor.column = 0;
            }
            break;
        case 'D':
            cursor.column = std::max(0, cursor.column - parameter(0, 1));
            break;
        case 'm':
            select_graphic_rendition();
            break;
        default:
            break;  // a sequence this driver does not know is swallowed
    }
    driver().parse = Parse::text;
}

// The bytes that the driver acts on rather than prints, while it reads text.
constexpr std::array<bool, 256> acted_on = [] {
    std::array<bool, 256> table{};
    for (const char c : std::string_view("\x1b\r\n\b\a"))
        table[static_cast<std::uint8_t>(c)] = true;
    return table;
}();

// Prints the bytes before the first one acted on, and returns where it stopped. Most of what
// is written is such runs, so they go straight into the cells, a row at a time.
const char* put_run(const char* p, const char* end) {
    auto& cursor = text_screen.cursor;
    const std::uint8_t attribute = driver().attribute;
    while (p != end && !acted_on[static_cast<std::uint8_t>(*p)]) {
        Cell* const row = &text_screen.at(cursor.row, 0);
        int column = cursor.column;
        while (p != end && column < screen_columns && !acted_on[static_cast<std::uint8_t>(*p)]) {
            row[column++] = Cell{static_cast<std::uint8_t>(*p++), attribute};
        }
        cursor.column = column;
        if (column == screen_columns) next_line();
    }
    return p;
}

}  // namespace

void console_write(std::string_view bytes) {
    const char* const end = bytes.data() + bytes.size();
    for (const char* next = bytes.data(); next != end; ++next) {
        if (driver().parse == Parse::text) {
            next = put_run(next, end);
            // put_run stops at a byte to act on or at the end; leaving here keeps the loop's
            // increment from stepping past end.
            if (next == end) break;
        }
        const auto c = static_cast<std::uint8_t>(*next);
        switch (driver().parse) {
            case Parse::text:
                if (c == 0x1B) {
                    driver().parse = Parse::escape;
                } else {
                    put_character(c);
                }
                break;
            case Parse::escape:
                if (c == '[') {
                    driver().parse = Parse::parameters;
                    driver().parameters.fill(0);
                    driver().count = 0;
                } else {
                    driver().parse = Parse::text;
                    put_character(c);
                }
                break;
            case Parse::parameters:
                if (c >= '0' && c <= '9') {
                    // A leading semicolon counts as an empty first parameter: ESC[;5H ends with
                    // count 2 and values 0 and 5, which means row 1, column 5.
                    if (driver().count == 0) driver().count = 1;
                    auto& p = driver().parameters[static_cast<std::size_t>(driver().count - 1)];
                    // Capping after each digit keeps a long number from overflowing; the largest
                    // value computed is 9999 * 10 + 9.
                    p = std::min(p * 10 + (c - '0'), 9999);
                } else if (c == ';') {
                    if (driver().count == 0) driver().count = 1;
                    driver().count =
                        std::min(driver().count + 1, static_cast<int>(driver().parameters.size()));
                } else if (c >= 0x40 && c <= 0x7E) {
                    finish_sequence(c);
                }  // private markers and intermediates wait for the final byte
                break;
        }
    }
}

std::uint8_t console_attribute() {
    return driver().attribute;
}

}  // namespace host
