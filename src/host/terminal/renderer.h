// The text screen as terminal bytes: only the cells that changed since the last frame, each run
// of them from an absolute cursor move, with as few moves and colour changes as it can.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/terminal/colour_map.h"
#include "host/terminal/glyphs.h"
#include "host/text_screen.h"
#include "host/too_small.h"

namespace host {

struct RenderSettings {
    ColourMode colours = ColourMode::truecolor;
    Charset charset = Charset::utf8;
};

struct TerminalSize {
    int rows = screen_rows;
    int columns = screen_columns;
    friend constexpr bool operator==(TerminalSize, TerminalSize) = default;
};

constexpr bool holds_screen(TerminalSize size) {
    return holds_screen(size.rows, size.columns);
}

constexpr int first_shown_row(TerminalSize size) {
    return first_shown_row(size.rows);
}

// What the terminal has after the frames sent so far, which the next frame need not send again.
struct TerminalState {
    std::optional<std::uint8_t> pen;  // the attribute it draws in; none: not known
    // The cursor as last placed (its place matters only while it shows); none: hidden, with a
    // shape not known.
    std::optional<Cursor> cursor;
    int top_row = 0;  // the screen row on the terminal's top row
};

// The bytes that turn a terminal showing `shown` into one showing `now`, from what `terminal`
// says it has, which they then bring up to date. Without `shown` (at the start, after a resize,
// a resume or a failed write) the whole terminal is drawn: the screen at the top-left,
// everything else black.
std::string render_frame(const TextScreen* shown, const TextScreen& now,
                         const RenderSettings& settings, TerminalState& terminal);

// The same for a terminal whose pen is not known and whose cursor is as `shown` has it.
std::string render_frame(const TextScreen* shown, const TextScreen& now,
                         const RenderSettings& settings);

// What a terminal too small for the screen shows instead: one line saying so.
std::string render_too_small(TerminalSize size, const RenderSettings& settings);

}  // namespace host
