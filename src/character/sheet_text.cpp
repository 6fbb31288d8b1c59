/*
 * Builds the sheet's fixed picture as ANSI strings and writes them in order. The order matters:
 * the colours set by one string carry into the next, and the legend is laid over the bottom
 * border.
 */
#include "character/sheet_text.h"

#include <array>
#include <string>

#include "character/sheet_layout.h"
#include "host/console.h"
#include "host/cursor_position.h"

namespace character {
namespace {

// Code page 437 box characters.
constexpr char top_left = '\xDA', horizontal = '\xC4', top_right = '\xBF', vertical = '\xB3',
               bottom_left = '\xC0', bottom_right = '\xD9';

constexpr int frame_inner_width = 70;

// Eighteen is two borders, fifteen label lines and the legend, so it must grow with sheet_labels.
std::array<std::string, 18> sheet_text() {
    std::array<std::string, 18> lines;
    std::size_t next = 0;
    const std::string rule(frame_inner_width, horizontal);
    lines[next++] = host::cursor_position(8, 5) + "\x1b[0;34;47m" + top_left + rule + top_right;
    int ansi_row = 9;
    for (const LabelLine& labels : sheet_labels) {
        // The parts between the borders, 1 + 16 + 28 + 19 + 6, add up to frame_inner_width.
        lines[next++] = host::cursor_position(ansi_row++, 5) + vertical + " \x1b[30m" +
                        std::string(labels.left) + std::string(28, ' ') +
                        std::string(labels.right) + std::string(6, ' ') + "\x1b[34m" + vertical;
    }
    lines[next++] = host::cursor_position(24, 5) + bottom_left + rule + bottom_right;
    // ANSI positions count from 1, so the Esc after the leading blank stands at esc_legend_column.
    lines[next++] = host::cursor_position(24, 24) +
                    "\x1b[44m \x1b[0;1;44mEsc \x1b[33mto quit \x1b[36m" + horizontal +
                    " \x1b[37mF10 \x1b[33mto save and quit \x1b[0m";
    return lines;
}

}  // namespace

void draw_sheet_text() {
    for (const std::string& line : sheet_text()) host::console_write(line);
}

}  // namespace character
