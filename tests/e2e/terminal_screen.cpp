// Parsing tmux's captured screen into cells, and mapping colours back to the PC palette.
#include "e2e/terminal_screen.h"

#include <array>
#include <cstdio>
#include <limits>

#include "host/cp437.h"

namespace e2e {
namespace {

struct Rgb {
    int red, green, blue;
};

constexpr std::array<Rgb, 16> vga_palette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// ANSI counts red-green-blue, the PC blue-green-red.
constexpr std::array<std::uint8_t, 8> ansi_to_pc = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::array<int, 6> cube_levels = {0, 95, 135, 175, 215, 255};

Rgb xterm_colour(int index) {
    if (index < 232) {
        const int n = index - 16;
        return {cube_levels[static_cast<std::size_t>(n / 36)],
                cube_levels[static_cast<std::size_t>(n / 6 % 6)],
                cube_levels[static_cast<std::size_t>(n % 6)]};
    }
    const int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
}

std::uint8_t nearest_vga(Rgb c) {
    std::uint8_t best = 0;
    int best_distance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < vga_palette.size(); ++i) {
        const int dr = c.red - vga_palette[i].red;
        const int dg = c.green - vga_palette[i].green;
        const int db = c.blue - vga_palette[i].blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best_distance = distance;
            best = static_cast<std::uint8_t>(i);
        }
    }
    return best;
}

// One SGR parameter and its colon-separated subparameters ("38:2::1:2:3").
using Parameter = std::vector<int>;

std::vector<Parameter> split_parameters(std::string_view text) {
    std::vector<Parameter> parameters(1, Parameter(1, -1));
    for (const char c : text) {
        if (c == ';') {
            parameters.emplace_back(1, -1);
        } else if (c == ':') {
            parameters.back().push_back(-1);
        } else if (c >= '0' && c <= '9') {
            int& value = parameters.back().back();
            value = (value < 0 ? 0 : value * 10) + (c - '0');
        }
    }
    return parameters;
}

std::uint8_t byte_of(int value) {
    return static_cast<std::uint8_t>(value < 0 ? 0 : value & 0xFF);
}

// 38 and 48: "5;n" or "2;r;g;b", either as following parameters or as subparameters.
Colour extended_colour(const std::vector<Parameter>& parameters, std::size_t& i) {
    std::vector<int> rest(parameters[i].begin() + 1, parameters[i].end());
    if (rest.empty()) {
        for (std::size_t j = i + 1; j < parameters.size(); ++j) rest.push_back(parameters[j][0]);
    }
    const bool colon_form = parameters[i].size() > 1;
    if (!rest.empty() && rest[0] == 5 && rest.size() >= 2) {
        if (!colon_form) i += 2;
        return Colour::indexed_colour(byte_of(rest[1]));
    }
    if (!rest.empty() && rest[0] == 2) {
        // The colon form may carry a colour-space id before the three components.
        const std::size_t first = colon_form && rest.size() >= 5 ? 2 : 1;
        if (rest.size() >= first + 3) {
            if (!colon_form) i += 4;
            return Colour::rgb_colour(byte_of(rest[first]), byte_of(rest[first + 1]),
                                      byte_of(rest[first + 2]));
        }
    }
    i = parameters.size();  // malformed: the rest of the sequence means nothing
    return {};
}

void apply_sgr(TerminalCell& style, std::string_view text) {
    const std::vector<Parameter> parameters = split_parameters(text);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const int p = parameters[i][0];
        if (p <= 0) {
            style = TerminalCell{};
        } else if (p == 1) {
            style.bold = true;
        } else if (p == 5 || p == 6) {
            style.blink = true;
        } else if (p == 7) {
            style.reverse = true;
        } else if (p == 22) {
            style.bold = false;
        } else if (p == 25) {
            style.blink = false;
        } else if (p == 27) {
            style.reverse = false;
        } else if (p >= 30 && p <= 37) {
            style.foreground = Colour::indexed_colour(byte_of(p - 30));
        } else if (p == 38) {
            style.foreground = extended_colour(parameters, i);
        } else if (p == 39) {
            style.foreground = {};
        } else if (p >= 40 && p <= 47) {
            style.background = Colour::indexed_colour(byte_of(p - 40));
        } else if (p == 48) {
            style.background = extended_colour(parameters, i);
        } else if (p == 49) {
            style.background = {};
        } else if (p >= 90 && p <= 97) {
            style.foreground = Colour::indexed_colour(byte_of(p - 90 + 8));
        } else if (p >= 100 && p <= 107) {
            style.background = Colour::indexed_colour(byte_of(p - 100 + 8));
        }
        // Italics, underlines and the like do not exist on the PC screen.
    }
}

// Decodes one UTF-8 character at `i`; a bad byte stands for itself.
char32_t next_code_point(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t c = extra == 3 ? lead & 0x07u : extra == 2 ? lead & 0x0Fu : lead & 0x1Fu;
    if (extra == 0) return lead;
    for (; extra > 0 && i < text.size(); --extra) {
        c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3Fu);
    }
    return c;
}

bool is_combining(char32_t c) {
    return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200D ||
           (c >= 0xFE00 && c <= 0xFE0F);
}

bool is_wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Skips an escape sequence starting at `i` (the ESC); returns the SGR parameters if it is one.
std::optional<std::string_view> skip_escape(std::string_view line, std::size_t& i) {
    ++i;
    if (i >= line.size()) return std::nullopt;
    const char kind = line[i++];
    if (kind == '[') {
        const std::size_t start = i;
        while (i < line.size() && !(line[i] >= 0x40 && line[i] <= 0x7E)) ++i;
        if (i >= line.size()) return std::nullopt;
        const char final_byte = line[i++];
        if (final_byte == 'm') return line.substr(start, i - 1 - start);
    } else if (kind == ']') {
        // OSC, ended by BEL or ESC backslash.
        while (i < line.size() && line[i] != '\a' && line[i] != '\x1b') ++i;
        if (i < line.size()) i += line[i] == '\a' ? 1 : 2;
    }
    return std::nullopt;
}

}  // namespace

std::string TerminalScreen::row_text(int row, int first, int count) const {
    std::string out;
    const int last = count < 0 ? columns : std::min(columns, first + count);
    for (int column = first; column < last; ++column) out += at(row, column).glyph;
    return out;
}

std::string TerminalScreen::text() const {
    std::string out;
    for (int row = 0; row < rows; ++row) out += row_text(row) + "\n";
    return out;
}

bool TerminalScreen::contains(std::string_view needle) const {
    for (int row = 0; row < rows; ++row) {
        if (row_text(row).find(needle) != std::string::npos) return true;
    }
    return false;
}

namespace {

// The box lines of the VT100 special graphics, as the letters that stand for them.
char32_t from_line_drawing(char32_t c) {
    constexpr std::string_view letters = "jklmnqtuvwx";
    constexpr std::u32string_view lines = U"┘┐┌└┼─├┤┴┬│";
    const std::size_t at = c < 0x80 ? letters.find(static_cast<char>(c)) : letters.npos;
    return at == letters.npos ? c : lines[at];
}

}  // namespace

TerminalScreen parse_capture(std::string_view capture, int rows, int columns) {
    TerminalScreen screen{rows, columns,
                          std::vector<TerminalCell>(static_cast<std::size_t>(rows * columns))};
    TerminalCell style;
    bool line_drawing = false;
    int row = 0;
    std::size_t line_start = 0;
    while (row < rows && line_start < capture.size()) {
        std::size_t line_end = capture.find('\n', line_start);
        if (line_end == std::string_view::npos) line_end = capture.size();
        const std::string_view line = capture.substr(line_start, line_end - line_start);
        int column = 0;
        for (std::size_t i = 0; i < line.size();) {
            if (line[i] == '\x1b') {
                if (auto sgr = skip_escape(line, i)) apply_sgr(style, *sgr);
                continue;
            }
            char32_t c = next_code_point(line, i);
            // tmux shows cells of the line-drawing set between SO and SI
            if (c == 0x0E || c == 0x0F) line_drawing = c == 0x0E;
            if (c < 0x20 || c == 0x7F) continue;
            if (line_drawing) c = from_line_drawing(c);
            if (is_combining(c)) {
                if (column > 0)
                    host::append_utf8(
                        screen.cells[static_cast<std::size_t>(row * columns + column - 1)].glyph,
                        c);
                continue;
            }
            if (column >= columns) continue;
            TerminalCell& cell = screen.cells[static_cast<std::size_t>(row * columns + column)];
            cell = style;
            cell.glyph.clear();
            host::append_utf8(cell.glyph, c);
            ++column;
            if (is_wide(c) && column < columns) {
                TerminalCell& right =
                    screen.cells[static_cast<std::size_t>(row * columns + column)];
                right = style;
                right.glyph.clear();
                ++column;
            }
        }
        ++row;
        line_start = line_end + 1;
    }
    return screen;
}

std::optional<std::uint8_t> pc_colour(const Colour& colour) {
    switch (colour.kind) {
        case Colour::Kind::terminal_default:
            return std::nullopt;
        case Colour::Kind::indexed:
            if (colour.index < 8) return ansi_to_pc[colour.index];
            if (colour.index < 16) {
                return static_cast<std::uint8_t>(8 + ansi_to_pc[colour.index - 8u]);
            }
            return nearest_vga(xterm_colour(colour.index));
        case Colour::Kind::rgb:
            for (std::size_t i = 0; i < vga_palette.size(); ++i) {
                if (vga_palette[i].red == colour.red && vga_palette[i].green == colour.green &&
                    vga_palette[i].blue == colour.blue) {
                    return static_cast<std::uint8_t>(i);
                }
            }
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> pc_attribute(const TerminalCell& cell) {
    const auto fg = pc_colour(cell.reverse ? cell.background : cell.foreground);
    const auto bg = pc_colour(cell.reverse ? cell.foreground : cell.background);
    if (!fg || !bg || *bg > 7) return std::nullopt;
    return static_cast<std::uint8_t>(*fg | *bg << 4 | (cell.blink ? 0x80 : 0));
}

std::optional<std::uint8_t> cp437_code(const TerminalCell& cell) {
    if (cell.glyph == " ") return 0x20;
    for (int code = 1; code < 256; ++code) {
        std::string glyph;
        host::append_utf8(glyph, host::cp437_to_unicode[static_cast<std::size_t>(code)]);
        if (glyph == cell.glyph) return static_cast<std::uint8_t>(code);
    }
    return std::nullopt;
}

std::string screen_dump(const TerminalScreen& screen) {
    std::string dump = screen.text();
    for (int row = 0; row < screen.rows; ++row) {
        for (int column = 0; column < screen.columns; ++column) {
            const auto attribute = pc_attribute(screen.at(row, column));
            char hex[3] = "--";
            if (attribute) std::snprintf(hex, sizeof hex, "%02X", *attribute);
            dump += hex;
        }
        dump += "\n";
    }
    return dump;
}

}  // namespace e2e
