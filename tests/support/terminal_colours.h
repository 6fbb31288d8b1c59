// What a terminal should draw a PC attribute in, mode by mode: the VGA palette written out
// once more, independently of the colour map, so tests can compare against it.
#pragma once

#include <array>
#include <cstdint>

#include "host/terminal/colour_map.h"
#include "support/terminal_model.h"

namespace test {

constexpr std::array<std::uint32_t, 16> vga_rgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The entry of the fixed 256-colour cube or grey ramp nearest each PC colour, worked out by hand
// from the xterm levels (cube 0, 95, 135, 175, 215, 255; greys 8 + 10n).
constexpr std::array<std::uint32_t, 16> nearest256 = {16,  19, 34, 37, 124, 127, 130, 248,
                                                      240, 63, 83, 87, 203, 207, 227, 231};

// The ANSI colour number of each PC colour 0-7.
constexpr std::array<std::uint32_t, 8> ansi_of_pc = {0, 4, 2, 6, 1, 5, 3, 7};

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
            pen.fg = {TermColour::indexed, (fg >= 8 ? 8u : 0u) + ansi_of_pc[fg & 7]};
            pen.bg = {TermColour::indexed, ansi_of_pc[static_cast<std::size_t>(bg)]};
            break;
        case host::ColourMode::monochrome:
            pen.reverse = bg == 2 || bg == 3 || bg == 7;
            pen.bold = fg >= 8;
            break;
    }
    return pen;
}

}  // namespace test
