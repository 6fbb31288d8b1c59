// Mapping a captured pane's colours and glyphs back to the PC palette and CP437.
#include "e2e/terminal_screen.h"

#include <array>
#include <cstdio>
#include <limits>

#include "host/cp437.h"
#include "host/pc_colours.h"

namespace e2e {
namespace {

using host::Rgb;
using host::vga_palette;

// Turns captured terminal cells back into PC text attributes and CP437 codes, so that tests can
// state screens in those terms. Colours go through pc_colour one at a time, and pc_attribute joins
// the two into a byte that shows_as and screen_dump build on. A colour or glyph without a PC
// counterpart gives an empty optional.
constexpr std::array<int, 6> cube_levels = {0, 95, 135, 175, 215, 255};

// Takes indexes 16 to 255 only; a lower one would index the cube out of range. 196 gives n = 180,
// so levels 5, 0, 0 and the colour 255, 0, 0.
Rgb xterm_colour(int index) {
    if (index < 232) {
        const int n = index - 16;
        return {cube_levels[static_cast<std::size_t>(n / 36)],
                cube_levels[static_cast<std::size_t>(n / 6 % 6)],
                cube_levels[static_cast<std::size_t>(n % 6)]};
    }
    const int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
}

std::uint8_t nearest_vga(Rgb c) {
    std::uint8_t best = 0;
    int best_distance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < vga_palette.size(); ++i) {
        const int dr = c.r - vga_palette[i].r;
        const int dg = c.g - vga_palette[i].g;
        const int db = c.b - vga_palette[i].b;
        const int distance = dr * dr + dg * dg + db * db;
        // Strictly less, so the lowest palette index wins a tie.
        if (distance < best_distance) {
            best_distance = distance;
            best = static_cast<std::uint8_t>(i);
        }
    }
    return best;
}

}  // namespace

std::optional<std::uint8_t> pc_colour(const test::TermColour& colour) {
    switch (colour.kind) {
        case test::TermColour::unset:
            return std::nullopt;
        case test::TermColour::indexed:
            if (colour.value < 8) return host::pc_of_ansi[colour.value];
            if (colour.value < 16)
                return static_cast<std::uint8_t>(8 + host::pc_of_ansi[colour.value - 8]);
            if (colour.value < 256)
                return nearest_vga(xterm_colour(static_cast<int>(colour.value)));
            return std::nullopt;
        case test::TermColour::rgb:
            // Direct colours must match a palette entry exactly; only the cube and grey indexes
            // are rounded to the nearest.
            for (std::size_t i = 0; i < vga_palette.size(); ++i) {
                const Rgb& entry = vga_palette[i];
                if (colour.value ==
                    static_cast<std::uint32_t>(entry.r << 16 | entry.g << 8 | entry.b)) {
                    return static_cast<std::uint8_t>(i);
                }
            }
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> pc_attribute(const test::TermCell& cell) {
    const test::TermPen& pen = cell.pen;
    const auto fg = pc_colour(pen.reverse ? pen.bg : pen.fg);
    const auto bg = pc_colour(pen.reverse ? pen.fg : pen.bg);
    // The background has just three bits, as bit 7 is blink. Foreground 14 on background 5 gives
    // 0x5E.
    if (!fg || !bg || *bg > 7) return std::nullopt;
    return static_cast<std::uint8_t>(*fg | *bg << 4 | (pen.blink ? 0x80 : 0));
}

bool cleared_black(const test::TermCell& cell) {
    // A reversed blank would show its foreground colour as the background.
    if (cell.glyph != " " || cell.pen.reverse) return false;
    return cell.pen.bg.kind == test::TermColour::unset || pc_colour(cell.pen.bg) == 0;
}

// A blank shows no foreground, so only its background counts: 0x70 and 0x7F both accept the same
// blank.
bool shows_as(const test::TermCell& cell, std::optional<std::uint8_t> attribute) {
    const auto shown = pc_attribute(cell);
    if (cell.glyph != " ") return shown == attribute;
    // No attribute: a blank the capture left in the default colours, as a cleared one.
    const int wanted = attribute ? (*attribute >> 4) & 7 : 0;
    // Comes before the use of shown, which is empty for a cell in default colours.
    if (cleared_black(cell)) return wanted == 0;
    return shown && ((*shown >> 4) & 7) == wanted;
}

std::optional<std::uint8_t> cp437_code(const test::TermCell& cell) {
    if (cell.glyph == " ") return 0x20;
    // Code 0 is left out, and the first code with the glyph is returned.
    for (int code = 1; code < 256; ++code) {
        std::string glyph;
        host::append_utf8(glyph, host::cp437_to_unicode[static_cast<std::size_t>(code)]);
        if (glyph == cell.glyph) return static_cast<std::uint8_t>(code);
    }
    return std::nullopt;
}

std::string screen_dump(const test::TerminalModel& screen) {
    std::string dump = screen.text();
    for (int row = 0; row < screen.rows(); ++row) {
        for (int column = 0; column < screen.columns(); ++column) {
            const auto attribute = pc_attribute(screen.at(row, column));
            // Two characters for each cell, so column c starts at offset 2c; "--" marks a cell
            // without an attribute.
            char hex[3] = "--";
            if (attribute) std::snprintf(hex, sizeof hex, "%02X", *attribute);
            dump += hex;
        }
        dump += "\n";
    }
    return dump;
}

}  // namespace e2e
