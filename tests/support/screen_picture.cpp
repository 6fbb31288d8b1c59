// Screens as SVG pictures for the README.
#include "support/screen_picture.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "host/cp437.h"
#include "support/terminal_colours.h"

namespace test {
namespace {

constexpr int cell_width = 9;
constexpr int cell_height = 16;

std::string colour(int pc_colour) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "#%06X",
                  vga_rgb.at(static_cast<std::size_t>(pc_colour)));
    return text.data();
}

std::string number(double value) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%g", value);
    return text.data();
}

std::string rect(double x, double y, double width, double height, const std::string& fill,
                 std::string_view extra = "") {
    return "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(width) +
           "\" height=\"" + number(height) + "\" fill=\"" + fill + "\"" + std::string(extra) +
           "/>\n";
}

// The arms of each box line: up, down, left, right, each 0 (none), 1 (single) or 2 (double).
struct BoxLine {
    char32_t c;
    const char* arms;
};
constexpr std::array<BoxLine, 40> box_lines = {{
    {U'─', "0011"}, {U'│', "1100"}, {U'┌', "0101"}, {U'┐', "0110"}, {U'└', "1001"}, {U'┘', "1010"},
    {U'├', "1101"}, {U'┤', "1110"}, {U'┬', "0111"}, {U'┴', "1011"}, {U'┼', "1111"}, {U'═', "0022"},
    {U'║', "2200"}, {U'╒', "0102"}, {U'╓', "0201"}, {U'╔', "0202"}, {U'╕', "0120"}, {U'╖', "0210"},
    {U'╗', "0220"}, {U'╘', "1002"}, {U'╙', "2001"}, {U'╚', "2002"}, {U'╛', "1020"}, {U'╜', "2010"},
    {U'╝', "2020"}, {U'╞', "1102"}, {U'╟', "2201"}, {U'╠', "2202"}, {U'╡', "1120"}, {U'╢', "2210"},
    {U'╣', "2220"}, {U'╤', "0122"}, {U'╥', "0211"}, {U'╦', "0222"}, {U'╧', "1022"}, {U'╨', "2011"},
    {U'╩', "2022"}, {U'╪', "1122"}, {U'╫', "2211"}, {U'╬', "2222"},
}};

// A box line's arms from the cell's middle to its edges, as rectangles: a single line 2 pixels
// wide, a double one two lines 2 pixels apart.
std::string box_shape(const char* arms, double x, double y, const std::string& fill) {
    const double mid_x = x + cell_width / 2.0, mid_y = y + cell_height / 2.0;
    std::string out;
    for (int arm = 0; arm < 4; ++arm) {
        const int weight = arms[arm] - '0';
        if (weight == 0) continue;
        for (int line = 0; line < weight; ++line) {
            const double offset = weight == 1 ? -1 : (line == 0 ? -3 : 1);
            switch (arm) {
                case 0:  // up
                    out += rect(mid_x + offset, y, 2, cell_height / 2.0 + 1, fill);
                    break;
                case 1:  // down
                    out += rect(mid_x + offset, mid_y - 1, 2, cell_height / 2.0 + 1, fill);
                    break;
                case 2:  // left
                    out += rect(x, mid_y + offset, cell_width / 2.0 + 1, 2, fill);
                    break;
                default:  // right
                    out += rect(mid_x - 1, mid_y + offset, cell_width / 2.0 + 1, 2, fill);
                    break;
            }
        }
    }
    return out;
}

// Blocks and shades as rectangles; false for any other character.
bool block_shape(char32_t c, double x, double y, const std::string& fill, std::string& out) {
    const double w = cell_width, h = cell_height;
    switch (c) {
        case U'█':
            out += rect(x, y, w, h, fill);
            return true;
        case U'▀':
            out += rect(x, y, w, h / 2, fill);
            return true;
        case U'▄':
            out += rect(x, y + h / 2, w, h / 2, fill);
            return true;
        case U'▌':
            out += rect(x, y, 4, h, fill);
            return true;
        case U'▐':
            out += rect(x + 4, y, w - 4, h, fill);
            return true;
        case U'░':
            out += rect(x, y, w, h, fill, " fill-opacity=\"0.25\"");
            return true;
        case U'▒':
            out += rect(x, y, w, h, fill, " fill-opacity=\"0.5\"");
            return true;
        case U'▓':
            out += rect(x, y, w, h, fill, " fill-opacity=\"0.75\"");
            return true;
        default:
            return false;
    }
}

const char* box_arms(char32_t c) {
    for (const BoxLine& line : box_lines) {
        if (line.c == c) return line.arms;
    }
    return nullptr;
}

void append_escaped(std::string& out, char32_t c) {
    if (c == U'&') {
        out += "&amp;";
    } else if (c == U'<') {
        out += "&lt;";
    } else if (c == U'>') {
        out += "&gt;";
    } else {
        host::append_utf8(out, c);
    }
}

}  // namespace

std::string screen_picture(const host::TextScreen& screen) {
    const int width = host::screen_columns * cell_width, height = host::screen_rows * cell_height;
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                      "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                      std::to_string(width) + " " + std::to_string(height) +
                      "\" shape-rendering=\"crispEdges\">\n";
    // Backgrounds, a rectangle for each run of one colour in a row.
    for (int row = 0; row < host::screen_rows; ++row) {
        int start = 0;
        for (int column = 1; column <= host::screen_columns; ++column) {
            const int was = (screen.at(row, start).attribute >> 4) & 7;
            if (column < host::screen_columns &&
                ((screen.at(row, column).attribute >> 4) & 7) == was) {
                continue;
            }
            out += rect(start * cell_width, row * cell_height, (column - start) * cell_width,
                        cell_height, colour(was));
            start = column;
        }
    }
    // Shapes, then the text of each row in runs of one colour, each character at its cell.
    std::string text;
    // Each run of characters (no blank in it, one colour) is stretched to its cells, so that
    // whatever monospace font the viewer has, each character stands in its own cell.
    for (int row = 0; row < host::screen_rows; ++row) {
        const double y = row * cell_height;
        std::string run;
        int run_colour = -1, run_start = 0, run_length = 0;
        auto flush = [&] {
            if (run_length > 0) {
                text += "<text x=\"" + number(run_start * cell_width) + "\" y=\"" + number(y + 12) +
                        "\" textLength=\"" + number(run_length * cell_width) +
                        "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" + colour(run_colour) +
                        "\">" + run + "</text>\n";
            }
            run.clear();
            run_length = 0;
        };
        for (int column = 0; column < host::screen_columns; ++column) {
            const host::Cell cell = screen.at(row, column);
            const char32_t c = host::cp437_to_unicode[cell.character];
            const int foreground = cell.attribute & 0x0F;
            const double x = column * cell_width;
            if (c == U' ' || cell.character == 0) {
                flush();
                continue;
            }
            if (const char* arms = box_arms(c)) {
                flush();
                out += box_shape(arms, x, y, colour(foreground));
                continue;
            }
            if (block_shape(c, x, y, colour(foreground), out)) {
                flush();
                continue;
            }
            if (foreground != run_colour) flush();
            if (run_length == 0) run_start = column;
            run_colour = foreground;
            ++run_length;
            append_escaped(run, c);
        }
        flush();
    }
    // The cursor, as the PC draws it: its lines of the cell in the cell's foreground.
    if (screen.cursor.visible) {
        const host::Cursor& cursor = screen.cursor;
        const int first = std::min<int>(cursor.start_line, 15);
        const int last = std::clamp<int>(cursor.end_line, first, 15);
        // The PC's cursor lines count 8 to a cell: a cell here is 16 pixels high.
        const int top = cursor.start_line >= 5 ? cell_height - 2 : first * 2;
        const int lines = cursor.start_line >= 5 ? 2 : (last - first + 1) * 2;
        out += rect(cursor.column * cell_width, cursor.row * cell_height + top, cell_width,
                    std::min(lines, cell_height - top),
                    colour(screen.at(cursor.row, cursor.column).attribute & 0x0F));
    }
    out += "<g font-family=\"monospace\" font-size=\"15\">\n" + text + "</g>\n</svg>\n";
    return out;
}

}  // namespace test
