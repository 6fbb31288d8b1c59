// The text screen as terminal bytes.
#include "host/terminal/renderer.h"

#include <optional>

#include "host/cp437.h"
#include "host/too_small.h"

namespace host {
namespace {

constexpr const char* hide_cursor = "\x1b[?25l";
constexpr const char* show_cursor = "\x1b[?25h";

// A screen as the terminal shows it right after it is cleared in black.
TextScreen cleared_screen() {
    TextScreen screen;
    for (Cell& cell : screen.cells) cell = Cell{' ', 0x00};
    screen.cursor.visible = false;
    return screen;
}

std::string move_to(int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// DOS shapes: a line near the bottom of the cell is an underline, anything taller a block.
std::string cursor_shape(const Cursor& cursor) {
    return cursor.start_line >= 5 ? "\x1b[3 q" : "\x1b[1 q";
}

class FrameWriter {
  public:
    FrameWriter(const RenderSettings& settings, std::optional<std::uint8_t> attribute)
        : settings_(settings), attribute_(attribute) {}

    std::string glyph(std::uint8_t character) const {
        std::string text;
        if (settings_.utf8) {
            append_utf8(text, cp437_to_unicode[character]);
        } else {
            text += cp437_to_ascii(character);
        }
        return text;
    }

    bool looks_same(Cell a, Cell b) const {
        if (a == b) return true;
        return glyph(a.character) == glyph(b.character) &&
               sgr_change(a.attribute, b.attribute, settings_.colours).empty();
    }

    std::string colour(std::uint8_t attribute) const {
        if (!attribute_) return sgr_for(attribute, settings_.colours);
        return sgr_change(*attribute_, attribute, settings_.colours);
    }

    // The bytes of one cell, from the colour the terminal draws in now.
    std::string cell(Cell cell) {
        std::string text = colour(cell.attribute);
        attribute_ = cell.attribute;
        return text + glyph(cell.character);
    }

    // What drawing the cells [first, last) of a row would cost, without drawing them.
    std::size_t cost(const TextScreen& now, int row, int first, int last) const {
        FrameWriter trial = *this;
        std::size_t bytes = 0;
        for (int column = first; column < last; ++column) {
            bytes += trial.cell(now.at(row, column)).size();
        }
        return bytes;
    }

  private:
    const RenderSettings& settings_;
    std::optional<std::uint8_t> attribute_;
};

}  // namespace

std::string render_frame(const TextScreen* shown, const TextScreen& now,
                         const RenderSettings& settings) {
    std::string out;
    std::optional<std::uint8_t> attribute;
    TextScreen blank;
    if (shown == nullptr) {
        // Clear in black so every cell past the screen's 80 x 25 is black too.
        out += hide_cursor;
        out += sgr_for(0x00, settings.colours);
        out += "\x1b[2J";
        attribute = 0x00;
        blank = cleared_screen();
        shown = &blank;
    }
    FrameWriter writer(settings, attribute);
    std::string cells;
    for (int row = 0; row < screen_rows; ++row) {
        auto changed = [&](int column) {
            return !writer.looks_same(shown->at(row, column), now.at(row, column));
        };
        int column = 0;
        while (column < screen_columns) {
            if (!changed(column)) {
                ++column;
                continue;
            }
            cells += move_to(row, column);
            for (;;) {
                while (column < screen_columns && changed(column)) {
                    cells += writer.cell(now.at(row, column++));
                }
                int next = column;
                while (next < screen_columns && !changed(next)) ++next;
                if (next == screen_columns) break;
                // Redrawing a short gap of unchanged cells is cheaper than a move past it.
                if (writer.cost(now, row, column, next) > move_to(row, next).size()) break;
                while (column < next) cells += writer.cell(now.at(row, column++));
            }
        }
    }
    const Cursor& was = shown->cursor;
    const Cursor& is = now.cursor;
    // A visible cursor would wander over the cells as they are drawn.
    if (!cells.empty() && was.visible) out += hide_cursor;
    out += cells;
    if (is.visible) {
        if (!cells.empty() || !was.visible || was.row != is.row || was.column != is.column) {
            out += move_to(is.row, is.column);
        }
        if (!was.visible || cursor_shape(was) != cursor_shape(is) || shown == &blank) {
            out += cursor_shape(is);
        }
        if (!cells.empty() || !was.visible) out += show_cursor;
    } else if (was.visible) {
        out += hide_cursor;
    }
    return out;
}

std::string render_too_small(TerminalSize size, const RenderSettings& settings) {
    const std::string message = too_small_message(size.rows, size.columns);
    return sgr_for(0x07, settings.colours) + "\x1b[2J" + move_to(0, 0) + message + hide_cursor;
}

}  // namespace host
