// The text screen as terminal bytes: only the cells that changed since the last frame, each run
// of them from an absolute cursor move, with as few moves and colour changes as it can.
#pragma once

#include <string>

#include "host/terminal/colour_map.h"
#include "host/text_screen.h"

namespace host {

struct RenderSettings {
    ColourMode colours = ColourMode::truecolor;
    bool utf8 = true;  // false: ASCII look-alikes, for locales of another character set
};

struct TerminalSize {
    int rows = screen_rows;
    int columns = screen_columns;
    friend constexpr bool operator==(TerminalSize, TerminalSize) = default;
};

constexpr bool holds_screen(TerminalSize size) {
    return size.rows >= screen_rows && size.columns >= screen_columns;
}

// The bytes that turn a terminal showing `shown` into one showing `now`. Without `shown` (at the
// start, after a resize or a resume) the whole terminal is drawn: the screen at the top-left,
// everything else black.
std::string render_frame(const TextScreen* shown, const TextScreen& now,
                         const RenderSettings& settings);

// What a terminal too small for the screen shows instead: one line saying so.
std::string render_too_small(TerminalSize size, const RenderSettings& settings);

}  // namespace host
