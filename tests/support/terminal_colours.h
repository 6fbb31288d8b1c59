// What a terminal should draw a PC attribute in, mode by mode, worked out apart from the colour
// map, from literal tables of the VGA palette and the terminals' colour numbers.
#pragma once

#include <array>
#include <cstdint>

#include "host/terminal/colour_map.h"
#include "support/terminal_model.h"

namespace test {

// The VGA text palette, PC colour by PC colour.
constexpr std::array<std::uint32_t, 16> vga_rgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The terminal's 16 colours count red-green-blue, the PC blue-green-red: PC 1 (blue) is ANSI 4.
// Bright foregrounds are the same eight from 8 on.
constexpr std::array<std::uint32_t, 16> ansi_of_pc_colour = {0, 4,  2,  6,  1, 5,  3,  7,
                                                             8, 12, 10, 14, 9, 13, 11, 15};

// The entry of the fixed 256-colour cube or grey ramp nearest each PC colour, worked out by hand
// from the xterm levels (cube 0, 95, 135, 175, 215, 255; greys 8 + 10n).
constexpr std::array<std::uint32_t, 16> nearest256 = {16,  19, 34, 37, 124, 127, 130, 248,
                                                      240, 63, 83, 87, 203, 207, 227, 231};

inline TermPen expected_pen(std::uint8_t attribute, host::ColourMode mode) {
    const int fg = attribute & 0x0F;
    const int bg = (attribute >> 4) & 0x07;
    TermPen pen;
    pen.blink = (attribute & 0x80) != 0;
    switch (mode) {
        case host::ColourMode::truecolor:
            pen.fg = {TermColour::rgb, vga_rgb[static_cast<std::size_t>(fg)]};
            pen.bg = {TermColour::rgb, vga_rgb[static_cast<std::size_t>(bg)]};
            break;
        case host::ColourMode::palette256:
            pen.fg = {TermColour::indexed, nearest256[static_cast<std::size_t>(fg)]};
            pen.bg = {TermColour::indexed, nearest256[static_cast<std::size_t>(bg)]};
            break;
        case host::ColourMode::ansi16:
            pen.fg = {TermColour::indexed, ansi_of_pc_colour[static_cast<std::size_t>(fg)]};
            pen.bg = {TermColour::indexed, ansi_of_pc_colour[static_cast<std::size_t>(bg)]};
            break;
        case host::ColourMode::monochrome:
            pen.reverse = bg == 2 || bg == 3 || bg == 7;
            pen.bold = fg >= 8;
            break;
    }
    return pen;
}

// Whether a cell drawn in `got` looks as one drawn in `want`: a blank shows only its
// background (in reverse video, its foreground), neither its foreground, bold nor blink.
inline bool looks_as(const TermPen& got, const TermPen& want, bool blank) {
    if (!blank) return got == want;
    return got.reverse == want.reverse &&
           (got.reverse ? got.fg : got.bg) == (want.reverse ? want.fg : want.bg);
}

}  // namespace test
