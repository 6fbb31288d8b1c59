// A small model of a terminal, strict for the terminal host's tests, lenient for tmux's captures.
#include "support/terminal_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <ostream>
#include <span>
#include <utility>

#include "host/cp437.h"

namespace test {
namespace {

// Splits an SGR sequence's parameters at ';' and their subparameters at ':' ("38:2::1:2:3"):
// each value into `values`, -1 where empty, and where each parameter starts into `starts`.
void split_parameters(std::string_view text, std::vector<int>& values,
                      std::vector<std::size_t>& starts) {
    // Starting with one empty parameter makes an empty text read as a single -1, which sgr() takes
    // as 0, the reset. "1;31" gives values {1, 31} and starts {0, 1}; "38:5:9" gives values {38,
    // 5, 9} and the one start 0.
    values.assign(1, -1);
    starts.assign(1, 0);
    for (const char c : text) {
        if (c == ';') {
            // Taken before the push, the size is the index the new parameter's value is about to
            // have.
            starts.push_back(values.size());
            values.push_back(-1);
        } else if (c == ':') {
            values.push_back(-1);
        } else if (c >= '0' && c <= '9') {
            int& value = values.back();
            // The first digit replaces the -1. The cap is applied at every digit, so the next
            // multiplication by ten stays within an int however long the number is.
            value = std::min((value < 0 ? 0 : value * 10) + (c - '0'), 1'000'000);
        }
    }
}

// A cursor position's row and column: empty or 0 is 1; any further numbers are not looked at.
std::array<int, 2> position(std::string_view parameters) {
    std::array<int, 2> at{1, 1};
    std::size_t start = 0;
    for (int& value : at) {
        const std::size_t end = std::min(parameters.find(';', start), parameters.size());
        int number = 0;
        // An empty or unreadable field leaves `number` at 0 and so the default 1 in place: "5;12"
        // gives {5, 12}, ";7" gives {1, 7}.
        std::from_chars(parameters.data() + start, parameters.data() + end, number);
        if (number > 0) value = number;
        if (end == parameters.size()) break;
        start = end + 1;
    }
    return at;
}

// What the terminal host may send; a lenient model also knows what other programs send.
bool strict_parameter(int p) {
    // Bright backgrounds (100-107) and the single resets 22, 27, 39 and 49 are left out, so a
    // strict model records a failure for them, though sgr() still applies them.
    return p == 0 || p == 1 || p == 5 || p == 7 || p == 25 || (p >= 30 && p <= 38) ||
           (p >= 40 && p <= 48) || (p >= 90 && p <= 97);
}

// The code point at `i`, which moves past it; false for a byte that begins no whole UTF-8
// character, which then stands for itself.
bool next_code_point(std::string_view text, std::size_t& i, char32_t& c) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // How many continuation bytes the lead byte calls for; -1 marks a byte that cannot begin a
    // character.
    const int extra = lead < 0x80   ? 0
                      : lead < 0xC0 ? -1
                      : lead < 0xE0 ? 1
                      : lead < 0xF0 ? 2
                      : lead < 0xF8 ? 3
                                    : -1;
    c = lead;
    // A character cut off by the end of the text counts as broken too. Only its lead byte is
    // passed, so the bytes after it are looked at again one by one.
    if (extra <= 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
        ++i;
        return extra == 0;
    }
    // The mask keeps the lead's own bits: five for one further byte, four for two, three for
    // three. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    char32_t decoded = lead & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80) {
            // `c` still holds the lead byte, and the byte that broke the character is not
            // consumed: it may be an ESC or a plain letter in its own right.
            ++i;
            return false;
        }
        decoded = (decoded << 6) | (next & 0x3Fu);
    }
    c = decoded;
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

// Characters that take no cell of their own but join the glyph to their left: combining marks,
// variation selectors and the zero-width joiner. Only the lenient model asks.
bool is_combining(char32_t c) {
    return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200D ||
           (c >= 0xFE00 && c <= 0xFE0F);
}

// Characters that take two cells, by coarse ranges of East Asian text and emoji. Only the lenient
// model asks.
bool is_wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

bool Glyph::append(char32_t c) {
    std::string bytes;  // short enough to stay in the string itself
    host::append_utf8(bytes, c);
    // All of the character or none of it, so a glyph never ends in half a character. Bytes past
    // the size stay zero, which the whole-word comparison relies on.
    if (size_ + bytes.size() > room) return false;
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + size_);
    size_ = static_cast<std::uint8_t>(size_ + bytes.size());
    return true;
}

std::ostream& operator<<(std::ostream& out, const Glyph& glyph) {
    return out << glyph.text();
}

Glyph glyph_of(char32_t c) {
    Glyph glyph;
    glyph.append(c);
    return glyph;
}

TerminalModel::TerminalModel(int rows, int columns, Mode mode)
    : rows_(rows),
      columns_(columns),
      mode_(mode),
      cells_(static_cast<std::size_t>(rows * columns), TermCell{}) {}

// The size and the mode stay. The SGR vectors need no clearing, since split_parameters() assigns
// both afresh for each sequence.
void TerminalModel::reset() {
    std::fill(cells_.begin(), cells_.end(), TermCell{});
    pen_ = {};
    row_ = column_ = 0;
    cursor_visible_ = true;
    line_drawing_ = exact_ = in_run_ = false;
    moves_ = colour_changes_ = 0;
    // A fresh terminal counts as cleared in the default colours, so the first take_drawn() reports
    // a clear even when none was sent.
    drawn_ = Drawn{{}, TermPen{}};
}

const TermCell& TerminalModel::at(int row, int column) const {
    // Cells lie row after row: with 80 columns, row 2, column 5 is cell 165. The caller keeps both
    // numbers within the terminal.
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
}

void TerminalModel::fail(const std::string& what) const {
    // The failure does not end the test, so callers carry on after it and must leave the model and
    // their index in a usable state.
    if (mode_ == strict) ADD_FAILURE() << what;
}

void TerminalModel::feed(std::string_view bytes) {
    // Pen, cursor and character set last from call to call, but half a sequence or half a
    // character does not: each call needs whole ones.
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] == '\x1b') {
            escape(bytes, i);
            continue;
        }
        const std::size_t start = i;
        char32_t c = 0;
        const bool whole = next_code_point(bytes, i, c);
        if (!whole) {
            // next_code_point() moves just one byte past a broken character, so i - 1 is the
            // offending byte.
            fail("a byte that is no UTF-8 character at " + std::to_string(i - 1));
            // A lenient model goes on with `c` as the byte's value, so 0x80 to 0x9F end up in
            // control() and higher ones are drawn.
            if (mode_ == strict) continue;
        }
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            control(c);
            continue;
        }
        // A stray byte stands for the character of its value, which is not the byte itself.
        glyph(c, whole ? Glyph(bytes.substr(start, i - start)) : glyph_of(c));
    }
}

// Takes the sequence at `i` (its ESC); a strict model gives up on the rest of a broken one.
void TerminalModel::escape(std::string_view bytes, std::size_t& i) {
    const std::size_t start = i;
    if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
        // Parameters and intermediates lie below 0x40, so the first byte from 0x40 to 0x7E ends
        // the sequence: in ESC[1;31m the scan stops at 'm' with "1;31" as the parameters.
        std::size_t end = i + 2;
        // A captured line ends whatever it holds.
        while (end < bytes.size() &&
               (static_cast<unsigned char>(bytes[end]) < 0x40 ||
                static_cast<unsigned char>(bytes[end]) > 0x7E) &&
               !(mode_ == lenient && bytes[end] == '\n')) {
            ++end;
        }
        // Only a lenient scan can stop at a line feed. The index is left on it, so feed() passes
        // it to control() and the next row still begins.
        if (end >= bytes.size() || bytes[end] == '\n') {
            fail("an unfinished sequence at byte " + std::to_string(start));
            i = end;
            return;
        }
        sequence(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
        return;
    }
    if (i + 2 < bytes.size() && bytes[i + 1] == '(') {
        // G0 designation: the VT100 line-drawing set or ASCII
        if (bytes[i + 2] != '0' && bytes[i + 2] != 'B') {
            fail(std::string("an unexpected character set ESC(") + bytes[i + 2]);
        }
        // Anything but '0' selects ASCII, an unexpected set included. The run of characters is not
        // ended, so text and box lines may alternate within one.
        line_drawing_ = bytes[i + 2] == '0';
        i += 3;
        return;
    }
    if (mode_ == strict) {
        ADD_FAILURE() << "an escape that is no CSI at byte " << start;
        // Skipping everything left gives one failure, not a string of them from the remains of the
        // sequence.
        i = bytes.size();
        return;
    }
    if (i + 1 < bytes.size() && bytes[i + 1] == ']') {
        // OSC, ended by BEL or ESC backslash.
        i += 2;
        while (i < bytes.size() && bytes[i] != '\a' && bytes[i] != '\x1b' && bytes[i] != '\n') ++i;
        // The line feed is left for feed(), so an unterminated OSC costs no more than its own
        // line.
        if (i < bytes.size() && bytes[i] == '\n') return;
        if (i < bytes.size()) i += bytes[i] == '\a' ? 1 : 2;
        return;
    }
    // Any other escape is taken as two bytes; the minimum keeps a lone ESC at the very end from
    // moving past the text.
    i = std::min(bytes.size(), i + 2);
}

void TerminalModel::sequence(std::string_view parameters, char final_byte) {
    if (final_byte == 'H') {
        const auto [row, column] = position(parameters);
        // The terminal counts from 1, the cells from 0: ESC[5;12H gives row 4, column 11. Nothing
        // is clamped here; glyph() checks the position when something is drawn.
        row_ = row - 1;
        column_ = column - 1;
        exact_ = true;
        in_run_ = false;
        ++moves_;
        return;
    }
    if (final_byte == 'm') {
        // Colours leave `in_run_` alone, so a run may change pen midway without a new cursor move.
        sgr(parameters);
        ++colour_changes_;
        return;
    }
    // Every other sequence ends the run. Drawing may then go on only if the column is still known
    // exactly.
    in_run_ = false;
    if (final_byte == 'J' && parameters == "2") {
        // Cleared cells take the current pen, as a terminal fills with its current background.
        // Cells drawn earlier are gone, so the drawn list starts again with the clear; a strict
        // model also wants a new cursor move before the next character.
        std::fill(cells_.begin(), cells_.end(), TermCell{" ", pen_});
        exact_ = false;
        drawn_ = Drawn{{}, pen_};
    } else if (parameters == "?25" && (final_byte == 'l' || final_byte == 'h')) {
        cursor_visible_ = final_byte == 'h';
    } else if (parameters == "?2026" && (final_byte == 'l' || final_byte == 'h')) {
        // synchronized output: it changes when the cells show, not what they are
    } else if (final_byte == 'q' && parameters.ends_with(' ')) {
        // cursor shape: not modelled
    } else {
        fail("an unexpected sequence ESC[" + std::string(parameters) + final_byte);
    }
}

void TerminalModel::sgr(std::string_view text) {
    split_parameters(text, sgr_values_, sgr_starts_);
    const std::size_t count = sgr_starts_.size();
    // The value and subparameters of parameter `k`.
    auto parts = [&](std::size_t k) {
        // The last parameter runs to the end of the values. The span stays valid only until the
        // next sequence refills the vector.
        const std::size_t end = k + 1 < count ? sgr_starts_[k + 1] : sgr_values_.size();
        return std::span<const int>(sgr_values_).subspan(sgr_starts_[k], end - sgr_starts_[k]);
    };
    // 38 and 48: "5;n" or "2;r;g;b", as following parameters or, lenient, as subparameters.
    auto extended = [&](std::size_t& k, TermColour& colour) {
        // "38:5:196" is one parameter of three values, "38;5;196" three parameters of one value
        // each.
        const bool colon_form = parts(k).size() > 1;
        if (colon_form && mode_ == strict) fail("a colon form in ESC[" + std::string(text) + "m");
        // What follows the 38 or 48: only its first five are ever looked at.
        std::array<int, 5> rest{};
        std::size_t size = 0;
        auto add = [&](int v) {
            // Empty numbers count as 0. `size` goes on counting past the five that are kept, so
            // the checks below know how many came.
            if (size < rest.size()) rest[size] = std::max(v, 0);
            ++size;
        };
        for (const int v : parts(k).subspan(1)) add(v);
        if (!colon_form) {
            for (std::size_t j = k + 1; j < count; ++j) add(parts(j)[0]);
        }
        if (size >= 2 && rest[0] == 5) {
            colour = {TermColour::indexed, static_cast<std::uint32_t>(rest[1])};
            // `k` stops on the last parameter used and the loop steps on from there: in
            // "38;5;196;1" it goes from 0 to 2, and the 1 is then read as bold.
            if (!colon_form) k += 2;
            return;
        }
        // The colon form may carry a colour-space id before the three components.
        const std::size_t first = colon_form && size >= 5 ? 2 : 1;
        // "38:2::1:2:3" leaves {2, 0, 1, 2, 3}: with five values the components begin at index 2,
        // giving 0x010203. "38:2:1:2:3" has four and they begin at 1.
        if (size != 0 && rest[0] == 2 && size >= first + 3) {
            colour = {TermColour::rgb, static_cast<std::uint32_t>((rest[first] & 0xFF) << 16 |
                                                                  (rest[first + 1] & 0xFF) << 8 |
                                                                  (rest[first + 2] & 0xFF))};
            if (!colon_form) k += 4;
            return;
        }
        fail("a broken extended colour in ESC[" + std::string(text) + "m");
        k = count;  // the rest of the sequence means nothing
    };
    for (std::size_t k = 0; k < count; ++k) {
        // An empty parameter is -1 and becomes 0, so ESC[m resets the pen as ESC[0m does.
        const int p = std::max(parts(k)[0], 0);
        if (!strict_parameter(p)) fail("an unexpected SGR " + std::to_string(p));
        if (p == 0) {
            pen_ = TermPen{};
        } else if (p == 1) {
            pen_.bold = true;
        } else if (p == 5 || p == 6) {
            pen_.blink = true;
        } else if (p == 7) {
            pen_.reverse = true;
        } else if (p == 22) {
            pen_.bold = false;
        } else if (p == 25) {
            pen_.blink = false;
        } else if (p == 27) {
            pen_.reverse = false;
        } else if (p >= 30 && p <= 37) {
            pen_.fg = {TermColour::indexed, static_cast<std::uint32_t>(p - 30)};
        } else if (p == 38) {
            extended(k, pen_.fg);
        } else if (p == 39) {
            pen_.fg = {};
        } else if (p >= 40 && p <= 47) {
            pen_.bg = {TermColour::indexed, static_cast<std::uint32_t>(p - 40)};
        } else if (p == 48) {
            extended(k, pen_.bg);
        } else if (p == 49) {
            pen_.bg = {};
        } else if (p >= 90 && p <= 97) {
            // Bright colours are numbered from 8: 91 becomes 9.
            pen_.fg = {TermColour::indexed, static_cast<std::uint32_t>(p - 90 + 8)};
        } else if (p >= 100 && p <= 107) {
            pen_.bg = {TermColour::indexed, static_cast<std::uint32_t>(p - 100 + 8)};
        }
        // Italics, underlines and the like do not exist on the PC screen.
    }
}

void TerminalModel::control(char32_t c) {
    in_run_ = false;
    if (c == '\b') {
        if (mode_ == strict && !exact_) ADD_FAILURE() << "a backspace from a column not known";
        // The cursor stops at the left edge and never goes back to the row above.
        column_ = std::max(column_ - 1, 0);
        return;
    }
    if (mode_ == strict) {
        ADD_FAILURE() << "a control code U+" << std::hex << static_cast<std::uint32_t>(c)
                      << " reached the terminal";
    } else if (c == '\n') {
        // The row may pass the last one; glyph() then drops what would be drawn there.
        ++row_;
        column_ = 0;
    } else if (c == 0x0E || c == 0x0F) {
        line_drawing_ = c == 0x0E;  // tmux captures cells of the line-drawing set so
    }
}

void TerminalModel::glyph(char32_t c, Glyph text) {
    if (line_drawing_) {
        // The box lines of the VT100 special graphics; nothing else is expected there.
        constexpr std::string_view letters = "jklmnqtuvwx";
        constexpr std::u32string_view lines = U"┘┐┌└┼─├┤┴┬│";
        // The two strings match place by place: 'q' is at index 5 in one and '─' in the other.
        // Without the test below 0x80 the cast could fold a larger code point onto a letter, as
        // U+0171 onto 'q'.
        const std::size_t at = c < 0x80 ? letters.find(static_cast<char>(c)) : letters.npos;
        if (at == letters.npos) {
            fail("U+" + std::to_string(static_cast<std::uint32_t>(c)) +
                 " drawn in the line-drawing set");
        } else {
            // Both are replaced, so the cell equals one drawn in UTF-8 and the checks below see a
            // character beyond ASCII.
            c = lines[at];
            text = glyph_of(c);
        }
    }
    if (mode_ == lenient) {
        if (is_combining(c)) {
            // The cursor may rest just past the last column here, and a mark must still reach the
            // last cell; hence <= and the cell at column_ - 1.
            if (column_ > 0 && column_ <= columns_ && row_ < rows_) {
                cells_[static_cast<std::size_t>(row_ * columns_ + column_ - 1)].glyph.append(c);
            }
            return;
        }
        if (row_ >= rows_ || column_ >= columns_) return;
        cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = TermCell{text, pen_};
        ++column_;
        // The right half holds an empty glyph, so row_text() gives the character once. In the last
        // column there is no right half to fill.
        if (is_wide(c) && column_ < columns_) {
            cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = TermCell{"", pen_};
            ++column_;
        }
        return;
    }
    if (!exact_ && !in_run_) ADD_FAILURE() << "characters drawn before an absolute cursor move";
    in_run_ = true;
    // How wide a terminal draws such a character is not certain, so the column is no longer exact
    // until the next absolute move. The run itself may go on, but a backspace, or drawing after
    // the run has ended, is then a failure.
    if (c >= 0x80) exact_ = false;
    if (row_ < 0 || row_ >= rows_ || column_ < 0 || column_ >= columns_) {
        ADD_FAILURE() << "a character drawn outside the terminal at " << row_ << "," << column_;
        return;
    }
    cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = TermCell{text, pen_};
    // Cells are listed in the order drawn, one drawn twice appearing twice. Lenient drawing
    // returns before this and lists nothing.
    drawn_.cells.push_back(row_ * columns_ + column_);
    if (column_ < columns_ - 1) ++column_;  // no autowrap
}

void TerminalModel::take_drawn(Drawn& into) {
    // The model now holds the caller's old list; clearing it drops the entries but keeps their
    // memory for the next frame.
    std::swap(drawn_, into);
    drawn_.cells.clear();
    drawn_.cleared_in.reset();
}

std::string TerminalModel::row_text(int row, int first, int count) const {
    std::string out;
    // A negative count means up to the last column, and a larger one is cut off there.
    const int last = count < 0 ? columns_ : std::min(columns_, first + count);
    for (int column = first; column < last; ++column) out += at(row, column).glyph;
    return out;
}

std::string TerminalModel::text() const {
    std::string out;
    for (int row = 0; row < rows_; ++row) out += row_text(row) + "\n";
    return out;
}

bool TerminalModel::contains(std::string_view needle) const {
    for (int row = 0; row < rows_; ++row) {
        // Rows are searched one at a time, so text that runs over from one row to the next is not
        // found.
        if (row_text(row).find(needle) != std::string::npos) return true;
    }
    return false;
}

TerminalModel parse_capture(std::string_view capture, int rows, int columns) {
    TerminalModel screen(rows, columns, TerminalModel::lenient);
    screen.feed(capture);
    return screen;
}

}  // namespace test
