// PC attributes as SGR sequences.
#include "host/terminal/colour_map.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "host/pc_colours.h"

namespace host {
namespace {

// Backgrounds light enough that monochrome shows them as reverse video: green, cyan, grey.
constexpr std::array<bool, 8> light_background = {false, false, true,  true,
                                                  false, false, false, true};

constexpr std::array<int, 6> cube_levels = {0, 95, 135, 175, 215, 255};

int foreground(std::uint8_t attribute) {
    return attribute & 0x0F;
}
int background(std::uint8_t attribute) {
    return (attribute >> 4) & 0x07;
}
bool blinks(std::uint8_t attribute) {
    return (attribute & 0x80) != 0;
}

constexpr Rgb palette256_rgb(int index) {
    if (index >= 232) {
        const int level = 8 + 10 * (index - 232);
        return {level, level, level};
    }
    const int cube = index - 16;
    return {cube_levels[static_cast<std::size_t>(cube / 36)],
            cube_levels[static_cast<std::size_t>(cube / 6 % 6)],
            cube_levels[static_cast<std::size_t>(cube % 6)]};
}

// The fixed entry (16-255) nearest each PC colour, worked out by the compiler: the search
// was a third of the instructions before the first frame.
constexpr std::array<int, 16> nearest256 = [] {
    std::array<int, 16> nearest{};
    for (std::size_t pc = 0; pc < nearest.size(); ++pc) {
        const Rgb want = vga_palette[pc];
        int best_distance = -1;
        for (int index = 16; index < 256; ++index) {
            const Rgb have = palette256_rgb(index);
            const int distance = (have.r - want.r) * (have.r - want.r) +
                                 (have.g - want.g) * (have.g - want.g) +
                                 (have.b - want.b) * (have.b - want.b);
            if (best_distance < 0 || distance < best_distance) {
                nearest[pc] = index;
                best_distance = distance;
            }
        }
    }
    return nearest;
}();

// The parameter text that sets one colour; `layer` is 3 for foreground, 4 for background.
std::string colour_parameters(int pc_colour, int layer, ColourMode mode) {
    const Rgb rgb = vga_palette[static_cast<std::size_t>(pc_colour)];
    const std::string prefix = std::to_string(layer) + "8;";
    switch (mode) {
        case ColourMode::truecolor:
            return prefix + "2;" + std::to_string(rgb.r) + ";" + std::to_string(rgb.g) + ";" +
                   std::to_string(rgb.b);
        case ColourMode::palette256:
            return prefix + "5;" + std::to_string(palette256_index(pc_colour));
        case ColourMode::ansi16:
        case ColourMode::monochrome: {
            const int ansi = ansi_of_pc[static_cast<std::size_t>(pc_colour & 7)];
            if (pc_colour >= 8) return std::to_string(layer == 3 ? 90 + ansi : 100 + ansi);
            return std::to_string(layer * 10 + ansi);
        }
    }
    return {};
}

// Monochrome shows an attribute as reverse, bold and blink: its look, in three bits.
int monochrome_look(std::uint8_t attribute) {
    return (light_background[static_cast<std::size_t>(background(attribute))] ? 1 : 0) |
           (foreground(attribute) >= 8 ? 2 : 0) | (blinks(attribute) ? 4 : 0);
}

std::string monochrome_parameters(int look) {
    std::string parameters = "0";
    if (look & 1) parameters += ";7";
    if (look & 2) parameters += ";1";
    if (look & 4) parameters += ";5";
    return parameters;
}

// The parameter texts of one mode, made once: the frames are built from them cell by cell.
struct ModeTexts {
    std::array<std::array<std::string, 16>, 2> colours;  // [0] foreground, [1] background
    std::array<std::string, 8> monochrome;               // by look
    int colour_numbers = 1;                              // the numbers in each colour's text
};

ModeTexts texts_of(ColourMode mode) {
    ModeTexts made;
    for (int colour = 0; colour < 16; ++colour) {
        made.colours[0][static_cast<std::size_t>(colour)] = colour_parameters(colour, 3, mode);
        made.colours[1][static_cast<std::size_t>(colour)] = colour_parameters(colour, 4, mode);
    }
    for (int look = 0; look < 8; ++look) {
        made.monochrome[static_cast<std::size_t>(look)] = monochrome_parameters(look);
    }
    const std::string& any = made.colours[0][0];
    made.colour_numbers = 1 + static_cast<int>(std::count(any.begin(), any.end(), ';'));
    return made;
}

// Each mode's texts are made the first time a frame asks: a run uses one.
const ModeTexts& texts(ColourMode mode) {
    switch (mode) {
        case ColourMode::truecolor: {
            static const ModeTexts truecolor = texts_of(mode);
            return truecolor;
        }
        case ColourMode::palette256: {
            static const ModeTexts palette256 = texts_of(mode);
            return palette256;
        }
        case ColourMode::ansi16: {
            static const ModeTexts ansi16 = texts_of(mode);
            return ansi16;
        }
        case ColourMode::monochrome:
            break;
    }
    static const ModeTexts monochrome = texts_of(ColourMode::monochrome);
    return monochrome;
}

const std::string& foreground_text(const ModeTexts& t, std::uint8_t attribute) {
    return t.colours[0][static_cast<std::size_t>(foreground(attribute))];
}
const std::string& background_text(const ModeTexts& t, std::uint8_t attribute) {
    return t.colours[1][static_cast<std::size_t>(background(attribute))];
}

// ESC [ and m around the parameters.
constexpr std::size_t sgr_frame = 3;
// mlterm drops every number of a sequence after the 10th: a longer change goes in two.
constexpr int most_numbers = 10;

// The parameter groups of one change (reset, foreground, background, blink), each of which
// must stay whole within a sequence.
struct Groups {
    std::array<std::string_view, 4> texts;
    std::array<int, 4> numbers{};
    std::size_t count = 0;
    int total = 0;  // numbers
    std::size_t text_size = 0;
    void add(std::string_view text, int in_text = 1) {
        texts[count] = text;
        numbers[count++] = in_text;
        total += in_text;
        text_size += text.size();
    }
};

// A change holds at most 12 numbers (a reset, two colours of 5, a blink), and no two groups
// more than 10: it takes two sequences at most.
std::size_t groups_size(const Groups& groups) {
    const std::size_t sequences = groups.total > most_numbers ? 2 : 1;
    return groups.text_size + groups.count - sequences + sequences * sgr_frame;
}

void append_groups(std::string& out, const Groups& groups) {
    out += "\x1b[";
    int numbers = 0;
    for (std::size_t k = 0; k < groups.count; ++k) {
        if (k > 0 && numbers + groups.numbers[k] > most_numbers) {
            out += "m\x1b[";
            numbers = 0;
        } else if (k > 0) {
            out += ';';
        }
        out += groups.texts[k];
        numbers += groups.numbers[k];
    }
    out += 'm';
}

Groups full_groups(const ModeTexts& t, std::uint8_t attribute, ColourMode mode) {
    Groups groups;
    if (mode == ColourMode::monochrome) {
        // Four numbers at most, counted as one: never near the limit.
        groups.add(t.monochrome[static_cast<std::size_t>(monochrome_look(attribute))]);
        return groups;
    }
    groups.add("0");
    groups.add(foreground_text(t, attribute), t.colour_numbers);
    groups.add(background_text(t, attribute), t.colour_numbers);
    if (blinks(attribute)) groups.add("5");
    return groups;
}

// Only what differs.
Groups partial_groups(const ModeTexts& t, std::uint8_t from, std::uint8_t to) {
    Groups groups;
    if (foreground(from) != foreground(to)) groups.add(foreground_text(t, to), t.colour_numbers);
    if (background(from) != background(to)) groups.add(background_text(t, to), t.colour_numbers);
    if (blinks(from) != blinks(to)) groups.add(blinks(to) ? "5" : "25");
    return groups;
}

std::size_t full_size(const ModeTexts& t, std::uint8_t attribute, ColourMode mode) {
    return groups_size(full_groups(t, attribute, mode));
}

std::size_t partial_size(const ModeTexts& t, std::uint8_t from, std::uint8_t to) {
    return groups_size(partial_groups(t, from, to));
}

void append_full(std::string& out, const ModeTexts& t, std::uint8_t attribute, ColourMode mode) {
    append_groups(out, full_groups(t, attribute, mode));
}

void append_partial(std::string& out, const ModeTexts& t, std::uint8_t from, std::uint8_t to) {
    append_groups(out, partial_groups(t, from, to));
}

}  // namespace

std::optional<ColourMode> colour_mode_named(std::string_view name) {
    if (name == "truecolor" || name == "24bit") return ColourMode::truecolor;
    if (name == "256") return ColourMode::palette256;
    if (name == "16") return ColourMode::ansi16;
    if (name == "mono") return ColourMode::monochrome;
    return std::nullopt;
}

ColourMode colour_mode_from(const char* fenedit_colors, const char* no_color, const char* colorterm,
                            const char* term) {
    if (const auto chosen = colour_mode_named(fenedit_colors ? fenedit_colors : "")) {
        return *chosen;
    }
    if (no_color != nullptr && *no_color != '\0') return ColourMode::monochrome;
    const std::string_view depth = colorterm ? colorterm : "";
    if (depth == "truecolor" || depth == "24bit") return ColourMode::truecolor;
    if (term != nullptr && std::string_view(term).find("256color") != std::string_view::npos) {
        return ColourMode::palette256;
    }
    return ColourMode::ansi16;
}

int palette256_index(int pc_colour) {
    return nearest256[static_cast<std::size_t>(pc_colour & 15)];
}

bool same_look(std::uint8_t a, std::uint8_t b, ColourMode mode) {
    if (mode != ColourMode::monochrome) return a == b;
    return monochrome_look(a) == monochrome_look(b);
}

std::size_t sgr_for_size(std::uint8_t attribute, ColourMode mode) {
    return full_size(texts(mode), attribute, mode);
}

std::size_t sgr_change_size(std::uint8_t from, std::uint8_t to, ColourMode mode) {
    if (same_look(from, to, mode)) return 0;
    const ModeTexts& t = texts(mode);
    const std::size_t full = full_size(t, to, mode);
    if (mode == ColourMode::monochrome) return full;
    return std::min(full, partial_size(t, from, to));
}

void append_sgr_for(std::string& out, std::uint8_t attribute, ColourMode mode) {
    append_full(out, texts(mode), attribute, mode);
}

void append_sgr_change(std::string& out, std::uint8_t from, std::uint8_t to, ColourMode mode) {
    if (same_look(from, to, mode)) return;
    const ModeTexts& t = texts(mode);
    if (mode != ColourMode::monochrome && partial_size(t, from, to) < full_size(t, to, mode)) {
        append_partial(out, t, from, to);
    } else {
        append_full(out, t, to, mode);
    }
}

std::string sgr_for(std::uint8_t attribute, ColourMode mode) {
    std::string out;
    append_sgr_for(out, attribute, mode);
    return out;
}

std::string sgr_change(std::uint8_t from, std::uint8_t to, ColourMode mode) {
    std::string out;
    append_sgr_change(out, from, to, mode);
    return out;
}

}  // namespace host
