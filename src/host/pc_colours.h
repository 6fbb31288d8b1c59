// The PC's sixteen text colours as the VGA shows them, and how ANSI numbers the first eight:
// one table of each for the console driver, the terminal's colours and the tests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace host {

struct Rgb {
    int r, g, b;
};

inline constexpr std::array<Rgb, 16> vga_palette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// ANSI counts red-green-blue, the PC blue-green-red: the ANSI number of each PC colour 0-7.
inline constexpr std::array<std::uint8_t, 8> ansi_of_pc = {0, 4, 2, 6, 1, 5, 3, 7};
// Swapping red and blue twice changes nothing, so the same table gives the PC colour of each
// ANSI number.
inline constexpr const std::array<std::uint8_t, 8>& pc_of_ansi = ansi_of_pc;
static_assert([] {
    for (std::size_t i = 0; i < ansi_of_pc.size(); ++i) {
        if (ansi_of_pc[ansi_of_pc[i]] != i) return false;
    }
    return true;
}());

}  // namespace host
