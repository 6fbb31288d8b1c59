// What a frame costs on the wire: the bytes the renderer sends between two screens, and the
// least any renderer could send for the same change, to hold them side by side.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "host/cp437.h"
#include "host/terminal/colour_map.h"
#include "host/terminal/renderer.h"
#include "host/text_screen.h"

namespace bench {

// `terminal`: what the frames up to `before` left on the terminal.
inline std::size_t frame_bytes(const host::TextScreen& before, const host::TextScreen& after,
                               const host::RenderSettings& settings, host::TerminalState terminal) {
    return host::render_frame(&before, after, settings, terminal).size();
}

// The least a renderer that sends only the changed cells could send: for each run of them one
// absolute move, a colour change where the colour changes (from `pen`, the colour the terminal
// was left in; a full one when that is not known), and the characters, in UTF-8. The cursor is
// not counted. Rewriting a few unchanged cells can cost less than a move, so a renderer that
// bridges short gaps may come in under this.
inline std::size_t minimum_bytes(const host::TextScreen& before, const host::TextScreen& after,
                                 const host::RenderSettings& settings,
                                 std::optional<std::uint8_t> pen) {
    std::size_t bytes = 0;
    std::optional<std::uint8_t> colour = pen;
    for (int row = 0; row < host::screen_rows; ++row) {
        bool in_run = false;
        for (int column = 0; column < host::screen_columns; ++column) {
            const host::Cell cell = after.at(row, column);
            if (cell == before.at(row, column)) {
                in_run = false;
                continue;
            }
            if (!in_run) {
                bytes +=
                    ("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H")
                        .size();
            }
            in_run = true;
            if (!colour) {
                bytes += host::sgr_for(cell.attribute, settings.colours).size();
            } else {
                bytes += host::sgr_change(*colour, cell.attribute, settings.colours).size();
            }
            colour = cell.attribute;
            std::string glyph;
            host::append_utf8(glyph, host::cp437_to_unicode[cell.character]);
            bytes += glyph.size();
        }
    }
    return bytes;
}

}  // namespace bench
