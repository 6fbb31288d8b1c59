// The text screen as terminal bytes.
#include "host/terminal/renderer.h"

#include <string_view>

#include "host/cursor_position.h"
#include "host/too_small.h"

namespace host {
namespace {

constexpr std::string_view hide_cursor = "\x1b[?25l";
constexpr std::string_view show_cursor = "\x1b[?25h";
constexpr std::string_view to_line_drawing = "\x1b(0";
constexpr std::string_view to_ascii = "\x1b(B";

// A screen as the terminal shows it right after it is cleared in black.
TextScreen cleared_screen() {
    TextScreen screen;
    for (Cell& cell : screen.cells) cell = Cell{' ', 0x00};
    screen.cursor.visible = false;
    return screen;
}

int digits(int number) {
    int count = 1;
    for (; number >= 10; number /= 10) ++count;
    return count;
}

std::size_t move_size(int row, int column) {
    return static_cast<std::size_t>(4 + digits(row + 1) + digits(column + 1));
}

void move_to(std::string& out, int row, int column) {
    append_cursor_position(out, row + 1, column + 1);
}

// DOS shapes: a line near the bottom of the cell is an underline, anything taller a block.
std::string_view cursor_shape(const Cursor& cursor) {
    return cursor.start_line >= 5 ? "\x1b[3 q" : "\x1b[1 q";
}

// Appends a frame's cells to its buffer, keeping the pen and the character set the terminal
// draws in, so that each is sent only when it changes.
class FrameWriter {
  public:
    FrameWriter(std::string& out, const RenderSettings& settings, std::optional<std::uint8_t> pen,
                std::string_view before_cells)
        : out_(out),
          glyphs_(glyph_table(settings.charset)),
          colours_(settings.colours),
          pen_(pen),
          before_cells_(before_cells) {}

    bool looks_same(Cell a, Cell b) const {
        if (a == b) return true;
        return glyphs_[a.character] == glyphs_[b.character] &&
               sgr_change(a.attribute, b.attribute, colours_).empty();
    }

    void move(int row, int column) {
        out_ += before_cells_;
        before_cells_ = {};
        drew_ = true;
        move_to(out_, row, column);
    }

    void cell(Cell cell) {
        out_ += colour(cell.attribute);
        pen_ = cell.attribute;
        const Glyph& glyph = glyphs_[cell.character];
        if (glyph.line_drawing != line_drawing_) {
            out_ += glyph.line_drawing ? to_line_drawing : to_ascii;
            line_drawing_ = glyph.line_drawing;
        }
        out_ += glyph.bytes;
    }

    // What drawing the cells [first, last) of a row would cost, without drawing them.
    std::size_t cost(const TextScreen& now, int row, int first, int last) const {
        std::optional<std::uint8_t> pen = pen_;
        bool line_drawing = line_drawing_;
        std::size_t bytes = 0;
        for (int column = first; column < last; ++column) {
            const Cell cell = now.at(row, column);
            bytes += (pen ? sgr_change(*pen, cell.attribute, colours_)
                          : sgr_for(cell.attribute, colours_))
                         .size();
            pen = cell.attribute;
            const Glyph& glyph = glyphs_[cell.character];
            if (glyph.line_drawing != line_drawing) {
                bytes += glyph.line_drawing ? to_line_drawing.size() : to_ascii.size();
                line_drawing = glyph.line_drawing;
            }
            bytes += glyph.bytes.size();
        }
        return bytes;
    }

    // Back to the ordinary character set, which the terminal is left in between frames.
    void finish() {
        if (line_drawing_) out_ += to_ascii;
        line_drawing_ = false;
    }

    bool drew() const { return drew_; }
    std::optional<std::uint8_t> pen() const { return pen_; }

  private:
    std::string colour(std::uint8_t attribute) const {
        if (!pen_) return sgr_for(attribute, colours_);
        return sgr_change(*pen_, attribute, colours_);
    }

    std::string& out_;
    const GlyphTable& glyphs_;
    ColourMode colours_;
    std::optional<std::uint8_t> pen_;
    std::string_view before_cells_;  // sent once, before the first cell
    bool line_drawing_ = false;
    bool drew_ = false;
};

// The changed cells of one screen row, on terminal row `terminal_row`.
void render_row(FrameWriter& writer, const TextScreen& shown, const TextScreen& now, int row,
                int terminal_row) {
    auto changed = [&](int column) {
        return !writer.looks_same(shown.at(row, column), now.at(row, column));
    };
    int column = 0;
    while (column < screen_columns) {
        if (!changed(column)) {
            ++column;
            continue;
        }
        writer.move(terminal_row, column);
        for (;;) {
            while (column < screen_columns && changed(column)) {
                writer.cell(now.at(row, column++));
            }
            int next = column;
            while (next < screen_columns && !changed(next)) ++next;
            if (next == screen_columns) break;
            // Redrawing a short gap of unchanged cells is cheaper than a move past it.
            if (writer.cost(now, row, column, next) > move_size(terminal_row, next)) break;
            while (column < next) writer.cell(now.at(row, column++));
        }
    }
}

// The cursor where the screen has it, from where the terminal has it; `drew_cells` says that
// cells were drawn since, with the cursor hidden while they were.
void place_cursor(std::string& out, const std::optional<Cursor>& was, Cursor is, bool drew_cells,
                  int top_row) {
    // On a row the terminal leaves out it stands at the top: only the run's end puts it there,
    // so that the shell's prompt comes at the top of a terminal without an alternate screen.
    is.row = std::max(is.row, top_row);
    const bool was_visible = was && was->visible;
    if (is.visible) {
        if (drew_cells || !was_visible || was->row != is.row || was->column != is.column) {
            move_to(out, is.row - top_row, is.column);
        }
        if (!was_visible || cursor_shape(*was) != cursor_shape(is)) out += cursor_shape(is);
        if (drew_cells || !was_visible) out += show_cursor;
    } else if (was_visible && !drew_cells) {
        out += hide_cursor;
    }
}

}  // namespace

std::string render_frame(const TextScreen* shown, const TextScreen& now,
                         const RenderSettings& settings, TerminalState& terminal) {
    std::string out;
    TextScreen blank;
    if (shown == nullptr) {
        // Clear in black so every cell past the screen's 80 x 25 is black too.
        out += hide_cursor;
        // A frame cut short may have left the terminal in the line-drawing set.
        if (settings.charset != Charset::utf8) out += to_ascii;
        out += sgr_for(0x00, settings.colours);
        out += "\x1b[2J";
        terminal.pen = 0x00;
        terminal.cursor.reset();
        blank = cleared_screen();
        shown = &blank;
    }
    const bool cursor_showing = terminal.cursor && terminal.cursor->visible;
    // A visible cursor would wander over the cells as they are drawn.
    FrameWriter writer(out, settings, terminal.pen, cursor_showing ? hide_cursor : "");
    for (int row = terminal.top_row; row < screen_rows; ++row) {
        render_row(writer, *shown, now, row, row - terminal.top_row);
    }
    writer.finish();
    place_cursor(out, terminal.cursor, now.cursor, writer.drew() && cursor_showing,
                 terminal.top_row);
    terminal.pen = writer.pen();
    terminal.cursor = now.cursor;
    terminal.cursor->row = std::max(now.cursor.row, terminal.top_row);
    return out;
}

std::string render_frame(const TextScreen* shown, const TextScreen& now,
                         const RenderSettings& settings) {
    TerminalState terminal;
    if (shown != nullptr) terminal.cursor = shown->cursor;
    return render_frame(shown, now, settings, terminal);
}

std::string render_too_small(TerminalSize size, const RenderSettings& settings) {
    const std::string message = too_small_message("Terminal", size.rows, size.columns);
    std::string out = sgr_for(0x07, settings.colours) + "\x1b[2J";
    move_to(out, 0, 0);
    return out + message + std::string(hide_cursor);
}

}  // namespace host
