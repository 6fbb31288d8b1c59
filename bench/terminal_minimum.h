// The least bytes any renderer could send for a frame, from a model of the terminal of its own,
// apart from the renderer's code: the pen the terminal holds, where its cursor stands, and which
// cells show differently (a blank cell shows its background only).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/colour_map.h"
#include "host/terminal/glyphs.h"
#include "host/text_screen.h"
#include "support/terminal_colours.h"
#include "support/terminal_model.h"

namespace bench {

// What a cell needs of the pen; an attribute left empty does not show in the cell.
struct PenNeed {
    std::optional<test::TermColour> fg, bg;
    std::optional<bool> bold, blink, reverse;
};

// The pen the terminal holds; none before anything is known of it.
using HeldPen = std::optional<test::TermPen>;

inline bool is_blank(const host::Glyph& glyph) {
    return !glyph.line_drawing && glyph.bytes == " ";
}

// What shows of an attribute in a cell: a blank shows neither its foreground nor its blink.
inline PenNeed need_of(std::uint8_t attribute, bool blank, host::ColourMode mode) {
    const test::TermPen want = test::expected_pen(attribute, mode);
    PenNeed need{want.fg, want.bg, want.bold, want.blink, want.reverse};
    if (blank) {
        need.fg.reset();
        need.bold.reset();
        need.blink.reset();
    }
    return need;
}

inline bool shows_same(const PenNeed& a, const PenNeed& b) {
    return a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.blink == b.blink &&
           a.reverse == b.reverse;
}

// An SGR parameter group as the terminal takes it: its text and how many numbers it holds.
struct Group {
    std::string text;
    int numbers;
};

inline Group colour_group(const test::TermColour& colour, bool foreground) {
    const int base = foreground ? 3 : 4;
    switch (colour.kind) {
        case test::TermColour::unset:
            return {std::to_string(base) + "9", 1};
        case test::TermColour::indexed:
            if (colour.value < 8) return {std::to_string(base * 10 + int(colour.value)), 1};
            if (colour.value < 16) {
                return {std::to_string((foreground ? 90 : 100) + int(colour.value) - 8), 1};
            }
            return {std::to_string(base) + "8;5;" + std::to_string(colour.value), 3};
        case test::TermColour::rgb:
            return {std::to_string(base) + "8;2;" + std::to_string(colour.value >> 16) + ";" +
                        std::to_string(colour.value >> 8 & 0xFF) + ";" +
                        std::to_string(colour.value & 0xFF),
                    5};
    }
    return {};
}

// ESC [ ... m for the groups, in as few sequences as keep each within 10 numbers (mlterm drops
// the rest); the groups of one change are never more than 12 numbers, so two always do.
inline std::size_t sequence_bytes(const std::vector<Group>& groups) {
    if (groups.empty()) return 0;
    std::size_t bytes = 0;
    int numbers = 0;
    for (const Group& group : groups) {
        bytes += group.text.size() + 1;  // with its separator, or the final m
        numbers += group.numbers;
    }
    const std::size_t sequences = numbers <= 10 ? 1 : 2;
    return bytes + 2 * sequences + (sequences - 1);
}

// The groups that take a terminal holding `from` (after a reset: the defaults) to `to`.
inline std::vector<Group> groups_between(const test::TermPen& from, const test::TermPen& to) {
    std::vector<Group> groups;
    if (from.fg != to.fg) groups.push_back(colour_group(to.fg, true));
    if (from.bg != to.bg) groups.push_back(colour_group(to.bg, false));
    if (from.bold != to.bold) groups.push_back({to.bold ? "1" : "22", 1});
    if (from.blink != to.blink) groups.push_back({to.blink ? "5" : "25", 1});
    if (from.reverse != to.reverse) groups.push_back({to.reverse ? "7" : "27", 1});
    return groups;
}

// The shortest colour change from `held` to `to`: the attributes that differ, or a reset and
// those that differ from the defaults.
inline std::size_t change_bytes(const HeldPen& held, const test::TermPen& to) {
    std::vector<Group> reset = groups_between(test::TermPen{}, to);
    reset.insert(reset.begin(), Group{"0", 1});
    const std::size_t from_reset = sequence_bytes(reset);
    if (!held) return from_reset;
    return std::min(from_reset, sequence_bytes(groups_between(*held, to)));
}

// The pens worth trying for a cell: each attribute it shows as it must be, and each it does not
// either as held, as after a reset, or as the next cell that shows it wants it.
inline std::vector<test::TermPen> pens_for(const HeldPen& held, const PenNeed& need,
                                           const PenNeed& next) {
    std::vector<test::TermPen> pens;
    for (const test::TermPen& base :
         {held.value_or(test::TermPen{}), test::TermPen{}, test::TermPen{}}) {
        pens.push_back(base);
    }
    // The third starts from the reset pen with what comes next already set.
    test::TermPen& ahead = pens[2];
    if (next.fg) ahead.fg = *next.fg;
    if (next.bold) ahead.bold = *next.bold;
    if (next.blink) ahead.blink = *next.blink;
    test::TermPen held_ahead = pens[0];
    if (next.fg) held_ahead.fg = *next.fg;
    if (next.bold) held_ahead.bold = *next.bold;
    if (next.blink) held_ahead.blink = *next.blink;
    pens.push_back(held_ahead);
    for (test::TermPen& pen : pens) {
        if (need.fg) pen.fg = *need.fg;
        if (need.bg) pen.bg = *need.bg;
        if (need.bold) pen.bold = *need.bold;
        if (need.blink) pen.blink = *need.blink;
        if (need.reverse) pen.reverse = *need.reverse;
    }
    return pens;
}

// The pens the terminal may hold after the cells so far, each with the least bytes that leave
// it so: one way of getting there per pen.
struct Way {
    HeldPen pen;
    std::size_t bytes;
};
using Ways = std::vector<Way>;

inline void keep_least(Ways& ways, const HeldPen& pen, std::size_t bytes) {
    for (Way& way : ways) {
        if (way.pen == pen) {
            way.bytes = std::min(way.bytes, bytes);
            return;
        }
    }
    ways.push_back({pen, bytes});
}

// After one more cell that needs `need` of the pen and `bytes` besides; `next` is what the next
// cell that shows a foreground wants, which may be set early.
inline Ways after_cell(const Ways& ways, const PenNeed& need, std::size_t bytes,
                       const PenNeed& next) {
    Ways after;
    for (const Way& way : ways) {
        for (const test::TermPen& pen : pens_for(way.pen, need, next)) {
            const bool kept = way.pen && *way.pen == pen;
            keep_least(after, pen, way.bytes + bytes + (kept ? 0 : change_bytes(way.pen, pen)));
        }
    }
    return after;
}

inline Ways plus(Ways ways, std::size_t bytes) {
    for (Way& way : ways) way.bytes += bytes;
    return ways;
}

inline Ways merged(Ways ways, const Ways& more) {
    for (const Way& way : more) keep_least(ways, way.pen, way.bytes);
    return ways;
}

inline std::size_t least_of(const Ways& ways) {
    std::size_t least = std::numeric_limits<std::size_t>::max();
    for (const Way& way : ways) least = std::min(least, way.bytes);
    return least;
}

inline std::size_t absolute_move_bytes(int row, int column) {
    return 4 + std::to_string(row + 1).size() + std::to_string(column + 1).size();
}

// What the terminal holds before the frame, as a snapshot of a terminal fed the frames before.
struct TerminalSnapshot {
    HeldPen pen;  // none: not known (before a redraw)
    // Where the cursor stands, when known to the cell; row -1: not known.
    int cursor_row = -1, cursor_column = -1;
    bool cursor_visible = false;
    std::optional<bool> underline_shape;  // the visible cursor's shape, when known
};

inline std::string_view cursor_shape_bytes(const host::Cursor& cursor) {
    return cursor.start_line >= 5 ? "\x1b[3 q" : "\x1b[1 q";
}

// The least bytes for the cells of `after` that show differently from `before` (none: a redraw,
// which clears first), with the rows in the order that costs least: each run of changed cells
// reached by an absolute move, or none or one backspace where the cursor already is, or by
// drawing the unchanged cells between it and the run before; then the cursor as `after` has
// it. Where the cursor ends after a run is known only after ASCII, which no terminal draws wide.
// UTF-8 only.
inline std::size_t independent_minimum(const host::TextScreen* before,
                                       const host::TextScreen& after, host::ColourMode mode,
                                       TerminalSnapshot terminal) {
    const host::GlyphTable& glyphs = host::glyph_table(host::Charset::utf8);
    host::TextScreen cleared;
    if (before == nullptr) {
        // Cleared in black; the cursor, not known, is hidden or shown at the end.
        for (host::Cell& cell : cleared.cells) cell = host::Cell{' ', 0x00};
        terminal = TerminalSnapshot{};
        before = &cleared;
    }
    struct Item {
        int row, column;
        PenNeed need;
        std::size_t bytes;
        bool changed, ascii;
    };
    std::size_t least = std::numeric_limits<std::size_t>::max();
    for (const bool upward : {false, true}) {
        // The cells of each row from its first changed one to its last, rows in drawing order.
        std::vector<Item> items;
        for (int k = 0; k < host::screen_rows; ++k) {
            const int row = upward ? host::screen_rows - 1 - k : k;
            const std::size_t row_start = items.size();
            std::size_t last_changed = row_start;
            for (int column = 0; column < host::screen_columns; ++column) {
                const host::Cell was = before->at(row, column);
                const host::Cell is = after.at(row, column);
                const host::Glyph& was_glyph = glyphs[was.character];
                const host::Glyph& glyph = glyphs[is.character];
                const PenNeed need = need_of(is.attribute, is_blank(glyph), mode);
                const bool changed =
                    was_glyph != glyph ||
                    !shows_same(need_of(was.attribute, is_blank(was_glyph), mode), need);
                if (!changed && items.size() == row_start) continue;
                items.push_back(
                    {row, column, need, glyph.bytes.size(), changed,
                     glyph.bytes.size() == 1 && static_cast<unsigned char>(glyph.bytes[0]) < 0x80});
                if (changed) last_changed = items.size();
            }
            items.resize(last_changed);
        }
        std::vector<PenNeed> next(items.size() + 1);
        for (std::size_t k = items.size(); k-- > 0;) {
            next[k] = items[k].changed && items[k].need.fg ? items[k].need : next[k + 1];
        }
        Ways ways = {{terminal.pen, 0}};
        if (before == &cleared) {
            ways = after_cell(ways, need_of(0x00, true, mode), 4, next[0]);  // ESC [ 2 J
        }
        int at_row = terminal.cursor_row, at_column = terminal.cursor_column;
        auto at = [&](int row, int column) { return at_row == row && at_column == column; };
        bool exact = false;
        for (std::size_t k = 0; k < items.size();) {
            const Item& item = items[k];
            if (k == 0 || items[k - 1].row != item.row) {
                std::size_t move = absolute_move_bytes(item.row, item.column);
                if (at(item.row, item.column)) move = 0;
                if (at(item.row, item.column + 1)) move = 1;
                ways = plus(ways, move);
                exact = true;
            }
            if (item.changed) {
                ways = after_cell(ways, item.need, item.bytes, next[k + 1]);
                exact = exact && item.ascii;
                ++k;
            } else {
                // A gap: drawn over as it is, or jumped by a move to the next changed cell.
                Ways bridged = ways;
                std::size_t end = k;
                for (; !items[end].changed; ++end) {
                    bridged = after_cell(bridged, items[end].need, items[end].bytes, next[end]);
                }
                ways =
                    merged(bridged, plus(ways, absolute_move_bytes(item.row, items[end].column)));
                exact = true;  // as after the move, which is the least it can take
                k = end;
            }
            if (k == items.size() || items[k].row != item.row) {
                // No autowrap: the last column keeps the cursor.
                at_row = exact ? item.row : -1;
                at_column = std::min(items[k - 1].column + 1, host::screen_columns - 1);
            }
        }
        std::size_t bytes = least_of(ways);
        const host::Cursor& cursor = after.cursor;
        if (cursor.visible) {
            if (at(cursor.row, cursor.column + 1)) {
                bytes += 1;
            } else if (!at(cursor.row, cursor.column)) {
                bytes += absolute_move_bytes(cursor.row, cursor.column);
            }
            if (!terminal.cursor_visible) bytes += std::string_view("\x1b[?25h").size();
            if (!terminal.cursor_visible || terminal.underline_shape != (cursor.start_line >= 5)) {
                bytes += cursor_shape_bytes(cursor).size();
            }
        } else if (terminal.cursor_visible || before == &cleared) {
            bytes += std::string_view("\x1b[?25l").size();
        }
        least = std::min(least, bytes);
    }
    return least;
}

}  // namespace bench
