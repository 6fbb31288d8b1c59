// What a terminal should draw a PC attribute in, mode by mode, worked out apart from the colour
// map from the one VGA palette.
#pragma once

#include <array>
#include <cstdint>

#include "host/pc_colours.h"
#include "host/terminal/colour_map.h"
#include "support/terminal_model.h"

namespace test {

// A PC colour as the terminal's 24-bit value.
constexpr std::uint32_t vga_rgb(int pc_colour) {
    const host::Rgb& c = host::vga_palette[static_cast<std::size_t>(pc_colour)];
    return static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b);
}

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
            pen.fg = {TermColour::rgb, vga_rgb(fg)};
            pen.bg = {TermColour::rgb, vga_rgb(bg)};
            break;
        case host::ColourMode::palette256:
            pen.fg = {TermColour::indexed, nearest256[static_cast<std::size_t>(fg)]};
            pen.bg = {TermColour::indexed, nearest256[static_cast<std::size_t>(bg)]};
            break;
        case host::ColourMode::ansi16:
            pen.fg = {TermColour::indexed,
                      (fg >= 8 ? 8u : 0u) + host::ansi_of_pc[static_cast<std::size_t>(fg & 7)]};
            pen.bg = {TermColour::indexed, host::ansi_of_pc[static_cast<std::size_t>(bg)]};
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
