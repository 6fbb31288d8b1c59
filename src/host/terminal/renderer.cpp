// The text screen as terminal bytes.
#include "host/terminal/renderer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "host/cursor_position.h"
#include "host/too_small.h"

namespace host {
namespace {

constexpr std::string_view hide_cursor = "\x1b[?25l";
constexpr std::string_view show_cursor = "\x1b[?25h";
constexpr std::string_view to_line_drawing = "\x1b(0";
constexpr std::string_view to_ascii = "\x1b(B";

// Room made for a full redraw at its start, rather than growing the frame by doubling as it
// fills: the screens' redraws are 3 to 7 KB. Other frames are mostly a few hundred bytes, or
// a few, which the string holds without an allocation.
constexpr std::size_t redraw_bytes = 8192;

// What each cell shows right after the terminal is cleared in black.
constexpr Cell cleared_cell{' ', 0x00};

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

constexpr std::uint8_t background_bits = 0x70;

// The pen a cell is drawn in from `pen`: its own, but for a blank on the pen's background,
// which changes nothing (a blank shows its background only). A blank that needs a change
// takes its colours whole, which the text beside it mostly has too.
std::uint8_t pen_for(const GlyphTable& glyphs, Cell cell, std::optional<std::uint8_t> pen) {
    if (pen && glyphs.blank(cell.character) &&
        (*pen & background_bits) == (cell.attribute & background_bits)) {
        return *pen;
    }
    return cell.attribute;
}

// Which cells look different on the terminal, worked out once a frame: the rows may be drawn
// in both orders, and the runs and gaps of each row look at every cell more than once.
struct Changes {
    std::array<bool, screen_cells> cells{};
    std::array<bool, screen_rows> rows{};  // any cell of the row
};

// Without `shown`, from a terminal just cleared in black.
Changes changes_between(const TextScreen* shown, const TextScreen& now,
                        const RenderSettings& settings) {
    const GlyphTable& glyphs = glyph_table(settings.charset);
    const bool monochrome = settings.colours == ColourMode::monochrome;
    Changes changes{};
    for (std::size_t row = 0; row < screen_rows; ++row) {
        const std::size_t first = row * screen_columns;
        // Most rows do not change at all.
        if (shown != nullptr && std::memcmp(&shown->cells[first], &now.cells[first],
                                            sizeof(Cell) * screen_columns) == 0) {
            continue;
        }
        bool any = false;
        for (std::size_t k = first; k < first + screen_columns; ++k) {
            const Cell a = shown != nullptr ? shown->cells[k] : cleared_cell;
            const Cell b = now.cells[k];
            // Most cells of a changed row are as they were; a redraw's mostly differ from the
            // cleared cell, and go without the test.
            if (shown != nullptr && a == b) continue;
            // A blank on the same background looks the same, whatever its foreground; codes of
            // one glyph (0x00 and ' ', look-alikes in the smaller sets) look the same too.
            const bool same_glyph = glyphs.same_look(a.character, b.character);
            const std::uint8_t shown_bits =
                same_glyph && glyphs.blank(b.character) ? background_bits : 0xFF;
            const std::uint8_t was = a.attribute & shown_bits, is = b.attribute & shown_bits;
            // Only monochrome shows attributes alike.
            const bool changed =
                !same_glyph ||
                (was != is && (!monochrome || !same_look(was, is, settings.colours)));
            changes.cells[k] = changed;
            any = any || changed;
        }
        changes.rows[row] = any;
    }
    return changes;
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
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    void move(int row, int column) {
        put(before_cells_);
        before_cells_ = {};
        drew_ = true;
        room(most_cursor_position_bytes);
        end_ = write_cursor_position(end_, row + 1, column + 1);
    }

    void cell(Cell cell) {
        const Glyph& glyph = glyphs_[cell.character];
        const std::uint8_t pen = pen_for(glyphs_, cell, pen_);
        // Most cells are drawn in the pen of the one before.
        if (pen_ != pen) {
            room(sgr_room);
            end_ = pen_ ? write_sgr_change(end_, *pen_, pen, colours_)
                        : write_sgr_for(end_, pen, colours_);
            pen_ = pen;
        }
        if (glyph.line_drawing != line_drawing_) {
            put(glyph.line_drawing ? to_line_drawing : to_ascii);
            line_drawing_ = glyph.line_drawing;
        }
        // Nearly every glyph goes in one copy of a block, of which only its own bytes count.
        const std::string_view bytes = glyph.bytes;
        if (bytes.size() <= glyph_block) {
            room(glyph_block);
            std::memcpy(end_, bytes.data(), glyph_block);
            end_ += bytes.size();
        } else {
            put(bytes);
        }
    }

    // What drawing the cells [first, last) of a row would cost, without drawing them.
    std::size_t cost(const TextScreen& now, int row, int first, int last) const {
        std::optional<std::uint8_t> pen = pen_;
        bool line_drawing = line_drawing_;
        std::size_t bytes = 0;
        for (int column = first; column < last; ++column) {
            const Cell cell = now.at(row, column);
            const Glyph& glyph = glyphs_[cell.character];
            const std::uint8_t wanted = pen_for(glyphs_, cell, pen);
            if (pen != wanted) {
                bytes +=
                    pen ? sgr_change_size(*pen, wanted, colours_) : sgr_for_size(wanted, colours_);
                pen = wanted;
            }
            if (glyph.line_drawing != line_drawing) {
                bytes += glyph.line_drawing ? to_line_drawing.size() : to_ascii.size();
                line_drawing = glyph.line_drawing;
            }
            bytes += glyph.bytes.size();
        }
        return bytes;
    }

    // Back to the ordinary character set, which the terminal is left in between frames; the
    // frame has every byte from here on.
    void finish() {
        if (line_drawing_) put(to_ascii);
        line_drawing_ = false;
        send();
    }

    bool drew() const { return drew_; }
    std::optional<std::uint8_t> pen() const { return pen_; }

  private:
    // Room for `size` more bytes in the buffer, sending what it holds when there is not.
    void room(std::size_t size) {
        if (static_cast<std::size_t>(buffer_.data() + buffer_.size() - end_) < size) send();
    }
    void put(std::string_view bytes) {
        room(bytes.size());
        char* end = end_;
        for (const char byte : bytes) *end++ = byte;
        end_ = end;
    }
    void send() {
        out_.append(buffer_.data(), static_cast<std::size_t>(end_ - buffer_.data()));
        end_ = buffer_.data();
    }

    std::string& out_;
    // The frame's bytes gather here and go into `out_` some hundreds at a time: an append for
    // each glyph and colour change cost more than all the rest of drawing them.
    std::array<char, 512> buffer_;
    char* end_ = buffer_.data();
    const GlyphTable& glyphs_;
    ColourMode colours_;
    std::optional<std::uint8_t> pen_;
    std::string_view before_cells_;  // sent once, before the first cell
    bool line_drawing_ = false;
    bool drew_ = false;
};

// The changed cells of one screen row, on terminal row `terminal_row`.
void render_row(FrameWriter& writer, const Changes& changes, const TextScreen& now, int row,
                int terminal_row) {
    if (!changes.rows[static_cast<std::size_t>(row)]) return;
    auto changed = [&](int column) {
        return changes.cells[static_cast<std::size_t>(row * screen_columns + column)];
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
            // Redrawing a short gap of unchanged cells is cheaper than a move past it; both
            // counted up to the next changed cell, whose colour change may differ after each.
            const std::size_t drawn_over = writer.cost(now, row, column, next + 1);
            const std::size_t jumped =
                move_size(terminal_row, next) + writer.cost(now, row, next, next + 1);
            if (drawn_over > jumped) break;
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

// A single ASCII byte always takes one column, so the terminal's cursor ends where we think.
bool one_column(const Glyph& glyph) {
    return !glyph.line_drawing && glyph.bytes.size() == 1 &&
           static_cast<unsigned char>(glyph.bytes[0]) < 0x80;
}

// A change the visible cursor stands at, as typing and Backspace make: one run of ASCII cells
// on the cursor's row, starting at it or just left of it. Drawn from there without hiding the
// cursor or moving it absolutely, since where it ends is known to the column. False, with
// nothing appended, for any other change.
bool render_at_cursor(std::string& out, const Changes& changes, const TextScreen& now,
                      const RenderSettings& settings, TerminalState& terminal) {
    if (!terminal.cursor || !terminal.cursor->visible || !now.cursor.visible ||
        cursor_shape(*terminal.cursor) != cursor_shape(now.cursor) ||
        now.cursor.row < terminal.top_row) {
        return false;
    }
    const Cursor was = *terminal.cursor;
    std::string bytes;
    FrameWriter writer(bytes, settings, terminal.pen, "");
    const GlyphTable& glyphs = glyph_table(settings.charset);
    int first = -1, last = -1;
    for (int row = terminal.top_row; row < screen_rows; ++row) {
        if (!changes.rows[static_cast<std::size_t>(row)]) continue;
        for (int column = 0; column < screen_columns; ++column) {
            if (!changes.cells[static_cast<std::size_t>(row * screen_columns + column)]) continue;
            if (row != was.row || (last >= 0 && column != last)) return false;
            if (first < 0) first = column;
            if (!one_column(glyphs[now.at(row, column).character])) return false;
            last = column + 1;
        }
    }
    if (first < 0 || (first != was.column && first != was.column - 1)) return false;
    if (first != was.column) bytes += '\b';
    for (int column = first; column < last; ++column) writer.cell(now.at(was.row, column));
    writer.finish();
    // No autowrap: a character in the last column leaves the cursor on it.
    const int end = std::min(last, screen_columns - 1);
    if (now.cursor.row == was.row && now.cursor.column == end - 1) {
        bytes += '\b';
    } else if (now.cursor.row != was.row || now.cursor.column != end) {
        move_to(bytes, now.cursor.row - terminal.top_row, now.cursor.column);
    }
    out += bytes;
    terminal.pen = writer.pen();
    terminal.cursor = now.cursor;
    return true;
}

struct DrawnRows {
    std::optional<std::uint8_t> pen;
    bool drew = false;
};

// Appends the changed rows to `out`.
DrawnRows draw_rows(std::string& out, const Changes& changes, const TextScreen& now,
                    const RenderSettings& settings, const TerminalState& terminal, bool upward) {
    const bool cursor_showing = terminal.cursor && terminal.cursor->visible;
    // A visible cursor would wander over the cells as they are drawn.
    FrameWriter writer(out, settings, terminal.pen, cursor_showing ? hide_cursor : "");
    for (int k = terminal.top_row; k < screen_rows; ++k) {
        const int row = upward ? screen_rows - 1 - (k - terminal.top_row) : k;
        render_row(writer, changes, now, row, row - terminal.top_row);
    }
    writer.finish();
    return {writer.pen(), writer.drew()};
}

}  // namespace

std::string render_frame(const TextScreen* shown, const TextScreen& now,
                         const RenderSettings& settings, TerminalState& terminal) {
    std::string out;
    const bool redraw = shown == nullptr;
    if (redraw) {
        out.reserve(redraw_bytes);
        // Clear in black so every cell past the screen's 80 x 25 is black too.
        out += hide_cursor;
        // A frame cut short may have left the terminal in the line-drawing set.
        if (settings.charset != Charset::utf8) out += to_ascii;
        append_sgr_for(out, 0x00, settings.colours);
        out += "\x1b[2J";
        terminal.pen = 0x00;
        terminal.cursor.reset();
    }
    const Changes changes = changes_between(shown, now, settings);
    if (!redraw && render_at_cursor(out, changes, now, settings, terminal)) return out;
    // Drawn straight into the frame; an upward try that costs less takes their place.
    const std::size_t rows_start = out.size();
    DrawnRows drawn = draw_rows(out, changes, now, settings, terminal, false);
    // The order of the rows decides where the colours change: a bar moving either way costs a
    // change less when the row in the pen the frame began with goes first. Where both cost the
    // same, the one that ends in that pen goes, since the screens keep drawing in it.
    // A bar's move changes two rows; in a frame of many the order matters little, and a
    // second try would double its work.
    constexpr long most_rows_tried = 4;
    const long changed_rows = std::count(changes.rows.begin(), changes.rows.end(), true);
    if (!redraw && changed_rows > 1 && changed_rows <= most_rows_tried) {
        std::string upward_bytes;
        const DrawnRows upward = draw_rows(upward_bytes, changes, now, settings, terminal, true);
        const std::size_t forward_size = out.size() - rows_start;
        if (upward_bytes.size() < forward_size ||
            (upward_bytes.size() == forward_size && upward.pen == terminal.pen)) {
            out.replace(rows_start, std::string::npos, upward_bytes);
            drawn = upward;
        }
    }
    const bool cursor_showing = terminal.cursor && terminal.cursor->visible;
    place_cursor(out, terminal.cursor, now.cursor, drawn.drew && cursor_showing, terminal.top_row);
    terminal.pen = drawn.pen;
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
    std::string out;
    append_sgr_for(out, 0x07, settings.colours);
    out += "\x1b[2J";
    move_to(out, 0, 0);
    return out + message + std::string(hide_cursor);
}

}  // namespace host
