// A captured pane read back as the PC cells the program meant to draw: each terminal colour as
// its VGA palette entry, each glyph as its CP437 code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "support/terminal_model.h"

namespace e2e {

// The VGA palette colour (0-15) a terminal colour shows: RGB only when exact, the 16 ANSI
// colours by their PC order, 16-255 by the nearest palette entry. The default colours have none.
std::optional<std::uint8_t> pc_colour(const test::TermColour& colour);

// The PC attribute a cell shows (reverse video applied, blink as bit 7), when it has one:
// both colours in the palette and a background of 0-7.
std::optional<std::uint8_t> pc_attribute(const test::TermCell& cell);

// Whether the cell looks as one in `attribute` does: a blank shows only its background.
bool shows_as(const test::TermCell& cell, std::optional<std::uint8_t> attribute);

// A blank of the black the screen is cleared in; capture-pane leaves out the colours of cells
// that were only cleared, which then show as the default.
bool cleared_black(const test::TermCell& cell);

// The CP437 code whose glyph the cell shows (a blank is 0x20).
std::optional<std::uint8_t> cp437_code(const test::TermCell& cell);

// The whole screen for a failure message: the text, then each cell's attribute as two hex
// digits ("--" where it has none).
std::string screen_dump(const test::TerminalModel& screen);

}  // namespace e2e
