// What a frame costs on the wire: the bytes the renderer sends between two screens, and the
// least any renderer could send for the same change, to hold them side by side.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "host/terminal/colour_map.h"
#include "host/terminal/glyphs.h"
#include "host/terminal/renderer.h"
#include "host/text_screen.h"

namespace bench {

// `terminal`: what the frames up to `before` left on the terminal; none for `before` means a
// full redraw.
inline std::size_t frame_bytes(const host::TextScreen* before, const host::TextScreen& after,
                               const host::RenderSettings& settings, host::TerminalState terminal) {
    return host::render_frame(before, after, settings, terminal).size();
}

inline std::size_t move_bytes(int row, int column) {
    return ("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H").size();
}

// The least a renderer that sends only the cells that look different could send: for each run
// of them a way there from where the cursor is (nothing when it is there, a backspace one to
// the left, else an absolute move), a colour change where the colour changes, from the pen the
// terminal was left in, and the characters; then the cursor where the screen has it, shown or
// hidden. The cursor is not hidden while cells are drawn. A full redraw clears the terminal in
// black first. Rewriting a few unchanged cells can cost less than a move, so a renderer that
// bridges short gaps may come in under this.
inline std::size_t minimum_bytes(const host::TextScreen* before, const host::TextScreen& after,
                                 const host::RenderSettings& settings,
                                 host::TerminalState terminal) {
    const host::GlyphTable& glyphs = host::glyph_table(settings.charset);
    std::size_t bytes = 0;
    host::TextScreen cleared;
    if (before == nullptr) {
        for (host::Cell& cell : cleared.cells) cell = host::Cell{' ', 0x00};
        bytes += std::string_view("\x1b[?25l\x1b[2J").size() +
                 host::sgr_for(0x00, settings.colours).size();
        terminal = host::TerminalState{0x00, std::nullopt, terminal.top_row};
        before = &cleared;
    }
    std::optional<std::uint8_t> pen = terminal.pen;
    const bool was_visible = terminal.cursor && terminal.cursor->visible;
    // Where the terminal's cursor stands; none where it is not known.
    std::optional<std::pair<int, int>> at;
    if (terminal.cursor) at = {{terminal.cursor->row - terminal.top_row, terminal.cursor->column}};
    bool line_drawing = false;
    for (int row = terminal.top_row; row < host::screen_rows; ++row) {
        const int shown_row = row - terminal.top_row;
        bool in_run = false;
        for (int column = 0; column < host::screen_columns; ++column) {
            const host::Cell was = before->at(row, column);
            const host::Cell cell = after.at(row, column);
            const host::Glyph& glyph = glyphs[cell.character];
            if (glyphs[was.character] == glyph &&
                host::same_look(was.attribute, cell.attribute, settings.colours)) {
                in_run = false;
                continue;
            }
            if (!in_run) {
                if (at == std::pair{shown_row, column}) {
                } else if (at == std::pair{shown_row, column + 1}) {
                    bytes += 1;
                } else {
                    bytes += move_bytes(shown_row, column);
                }
            }
            in_run = true;
            bytes += pen ? host::sgr_change(*pen, cell.attribute, settings.colours).size()
                         : host::sgr_for(cell.attribute, settings.colours).size();
            pen = cell.attribute;
            if (glyph.line_drawing != line_drawing) bytes += 3;
            line_drawing = glyph.line_drawing;
            bytes += glyph.bytes.size();
            at = {{shown_row, std::min(column + 1, host::screen_columns - 1)}};
        }
    }
    if (line_drawing) bytes += 3;
    const host::Cursor& cursor = after.cursor;
    if (cursor.visible) {
        const int row = std::max(cursor.row, terminal.top_row) - terminal.top_row;
        if (at == std::pair{row, cursor.column + 1}) {
            bytes += 1;
        } else if (at != std::pair{row, cursor.column}) {
            bytes += move_bytes(row, cursor.column);
        }
        // Shown again, and in its shape, which a hidden cursor may have lost.
        if (!was_visible) bytes += std::string_view("\x1b[?25h\x1b[3 q").size();
    } else if (was_visible) {
        bytes += std::string_view("\x1b[?25l").size();
    }
    return bytes;
}

}  // namespace bench
