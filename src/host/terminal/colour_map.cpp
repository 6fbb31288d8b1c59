// PC attributes as SGR sequences.
#include "host/terminal/colour_map.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "host/pc_colours.h"

namespace host {
namespace {

// Backgrounds light enough that monochrome shows them as reverse video: green, cyan, grey.
constexpr std::array<bool, 8> light_background = {false, false, true,  true,
                                                  false, false, false, true};

// The six strengths each of red, green and blue can take in the colour cube, entries 16 to 231.
// The first step is 95 and the others 40, so a level cannot be had by multiplying.
constexpr std::array<int, 6> cube_levels = {0, 95, 135, 175, 215, 255};

constexpr int foreground(std::uint8_t attribute) {
    return attribute & 0x0F;
}
constexpr int background(std::uint8_t attribute) {
    return (attribute >> 4) & 0x07;
}
constexpr bool blinks(std::uint8_t attribute) {
    return (attribute & 0x80) != 0;
}

// Takes 16 to 255 only. From 232 on the entries are greys, from 8 up to 238 in steps of 10. Below
// that the index less 16 is a three-digit number in base 6, red first: 130 gives 114, digits 3, 1,
// 0, so 175, 95, 0.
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
            // A distance of -1 means nothing has been tried yet. The strict comparison keeps the
            // lowest index on a tie. Brown (170, 85, 0) ends at entry 130, with a squared distance
            // of 25 + 100 + 0 = 125.
            if (best_distance < 0 || distance < best_distance) {
                nearest[pc] = index;
                best_distance = distance;
            }
        }
    }
    return nearest;
}();

// A parameter text made by the compiler: "48;2;170;170;170" is the longest.
struct Parameters {
    std::array<char, 16> chars{};
    std::uint8_t size = 0;

    constexpr void add(std::string_view text) {
        for (const char c : text) chars[size++] = c;
    }
    constexpr void add_number(int number) {
        if (number >= 10) add_number(number / 10);
        chars[size++] = static_cast<char>('0' + number % 10);
    }
    constexpr std::string_view text() const { return {chars.data(), size}; }
};

// The parameter text that sets one colour; `layer` is 3 for foreground, 4 for background.
constexpr Parameters colour_parameters(int pc_colour, int layer, ColourMode mode) {
    const Rgb rgb = vga_palette[static_cast<std::size_t>(pc_colour)];
    Parameters parameters;
    switch (mode) {
        case ColourMode::truecolor:
            parameters.add_number(layer * 10 + 8);
            parameters.add(";2;");
            parameters.add_number(rgb.r);
            parameters.add(";");
            parameters.add_number(rgb.g);
            parameters.add(";");
            parameters.add_number(rgb.b);
            break;
        case ColourMode::palette256:
            parameters.add_number(layer * 10 + 8);
            parameters.add(";5;");
            parameters.add_number(nearest256[static_cast<std::size_t>(pc_colour)]);
            break;
        case ColourMode::ansi16:
        case ColourMode::monochrome: {
            const int ansi = ansi_of_pc[static_cast<std::size_t>(pc_colour & 7)];
            if (pc_colour >= 8) {
                parameters.add_number(layer == 3 ? 90 + ansi : 100 + ansi);
            } else {
                parameters.add_number(layer * 10 + ansi);
            }
            break;
        }
    }
    return parameters;
}

// Monochrome shows an attribute as reverse, bold and blink: its look, in three bits.
constexpr int monochrome_look(std::uint8_t attribute) {
    return (light_background[static_cast<std::size_t>(background(attribute))] ? 1 : 0) |
           (foreground(attribute) >= 8 ? 2 : 0) | (blinks(attribute) ? 4 : 0);
}

constexpr Parameters monochrome_parameters(int look) {
    Parameters parameters;
    parameters.add("0");
    if (look & 1) parameters.add(";7");
    if (look & 2) parameters.add(";1");
    if (look & 4) parameters.add(";5");
    return parameters;
}

// The parameter texts of one mode, which the frames are built from cell by cell.
struct ModeTexts {
    std::array<std::array<Parameters, 16>, 2> colours;  // [0] foreground, [1] background
    std::array<Parameters, 8> monochrome;               // by look
    int colour_numbers = 1;                             // the numbers in each colour's text
};

constexpr ModeTexts texts_of(ColourMode mode) {
    ModeTexts made;
    for (int colour = 0; colour < 16; ++colour) {
        made.colours[0][static_cast<std::size_t>(colour)] = colour_parameters(colour, 3, mode);
        made.colours[1][static_cast<std::size_t>(colour)] = colour_parameters(colour, 4, mode);
    }
    for (int look = 0; look < 8; ++look) {
        made.monochrome[static_cast<std::size_t>(look)] = monochrome_parameters(look);
    }
    for (const char c : made.colours[0][0].text()) made.colour_numbers += c == ';' ? 1 : 0;
    return made;
}

// Made by the compiler, in the order of ColourMode.
constexpr std::array<ModeTexts, 4> mode_texts = {
    texts_of(ColourMode::truecolor), texts_of(ColourMode::palette256), texts_of(ColourMode::ansi16),
    texts_of(ColourMode::monochrome)};

constexpr const ModeTexts& texts(ColourMode mode) {
    return mode_texts[static_cast<std::size_t>(mode)];
}

constexpr const Parameters& foreground_text(const ModeTexts& t, std::uint8_t attribute) {
    return t.colours[0][static_cast<std::size_t>(foreground(attribute))];
}
constexpr const Parameters& background_text(const ModeTexts& t, std::uint8_t attribute) {
    return t.colours[1][static_cast<std::size_t>(background(attribute))];
}

constexpr Parameters parameters_of(std::string_view text) {
    Parameters parameters;
    parameters.add(text);
    return parameters;
}

constexpr Parameters reset = parameters_of("0");
constexpr Parameters blink_on = parameters_of("5");
constexpr Parameters blink_off = parameters_of("25");

// ESC [ and m around the parameters.
constexpr Parameters sgr_start = parameters_of("\x1b[");
constexpr Parameters sgr_end = parameters_of("m");
constexpr Parameters separator = parameters_of(";");
constexpr std::size_t sgr_frame = sgr_start.size + sgr_end.size;
// mlterm drops every number of a sequence after the 10th: a longer change goes in two.
constexpr int most_numbers = 10;

// The parameter groups of one change (reset, foreground, background, blink), each of which
// must stay whole within a sequence.
struct Groups {
    std::array<const Parameters*, 4> texts{};
    std::array<int, 4> numbers{};
    std::size_t count = 0;
    int total = 0;  // numbers
    std::size_t text_size = 0;
    constexpr void add(const Parameters& text, int in_text = 1) {
        texts[count] = &text;
        numbers[count++] = in_text;
        total += in_text;
        text_size += text.size;
    }
};

// A change holds at most 12 numbers (a reset, two colours of 5, a blink), and no two groups
// more than 10: it takes two sequences at most.
constexpr std::size_t groups_size(const Groups& groups) {
    const std::size_t sequences = groups.total > most_numbers ? 2 : 1;
    return groups.text_size + groups.count - sequences + sequences * sgr_frame;
}

// Each text is copied in one block of its whole array; the bytes past its end are written
// over by the next, or lie past the sequence's end, within `sgr_room`.
char* write_groups(char* out, const Groups& groups) {
    auto put = [&](const Parameters& text) {
        std::memcpy(out, text.chars.data(), text.chars.size());
        out += text.size;
    };
    put(sgr_start);
    int numbers = 0;
    for (std::size_t k = 0; k < groups.count; ++k) {
        if (k > 0 && numbers + groups.numbers[k] > most_numbers) {
            put(sgr_end);
            put(sgr_start);
            numbers = 0;
        } else if (k > 0) {
            put(separator);
        }
        put(*groups.texts[k]);
        numbers += groups.numbers[k];
    }
    put(sgr_end);
    return out;
}

void append_groups(std::string& out, const Groups& groups) {
    std::array<char, sgr_room> sequence{};
    out.append(sequence.data(),
               static_cast<std::size_t>(write_groups(sequence.data(), groups) - sequence.data()));
}

constexpr Groups full_groups(const ModeTexts& t, std::uint8_t attribute, ColourMode mode) {
    Groups groups;
    if (mode == ColourMode::monochrome) {
        // Four numbers at most, counted as one: never near the limit.
        groups.add(t.monochrome[static_cast<std::size_t>(monochrome_look(attribute))]);
        return groups;
    }
    groups.add(reset);
    groups.add(foreground_text(t, attribute), t.colour_numbers);
    groups.add(background_text(t, attribute), t.colour_numbers);
    if (blinks(attribute)) groups.add(blink_on);
    return groups;
}

// Only what differs.
Groups partial_groups(const ModeTexts& t, std::uint8_t from, std::uint8_t to) {
    Groups groups;
    if (foreground(from) != foreground(to)) groups.add(foreground_text(t, to), t.colour_numbers);
    if (background(from) != background(to)) groups.add(background_text(t, to), t.colour_numbers);
    if (blinks(from) != blinks(to)) groups.add(blinks(to) ? blink_on : blink_off);
    return groups;
}

// The size of each attribute's full form, by mode: the one a change is held against.
constexpr std::array<std::array<std::uint8_t, 256>, 4> full_sizes = [] {
    std::array<std::array<std::uint8_t, 256>, 4> sizes{};
    for (std::size_t mode = 0; mode < sizes.size(); ++mode) {
        for (std::size_t attribute = 0; attribute < 256; ++attribute) {
            const auto colours = static_cast<ColourMode>(mode);
            sizes[mode][attribute] = static_cast<std::uint8_t>(groups_size(
                full_groups(texts(colours), static_cast<std::uint8_t>(attribute), colours)));
        }
    }
    return sizes;
}();

// No change is longer than a full form, and the copy of its last text in a block reaches at
// most a block past its end.
static_assert([] {
    for (const auto& sizes : full_sizes) {
        for (const std::uint8_t size : sizes) {
            if (size + sizeof(Parameters::chars) > sgr_room) return false;
        }
    }
    return true;
}());

std::size_t full_size(std::uint8_t attribute, ColourMode mode) {
    return full_sizes[static_cast<std::size_t>(mode)][attribute];
}

// The shorter of the two ways from `from` to `to`.
Groups change_groups(std::uint8_t from, std::uint8_t to, ColourMode mode) {
    const ModeTexts& t = texts(mode);
    if (mode != ColourMode::monochrome) {
        const Groups partial = partial_groups(t, from, to);
        if (groups_size(partial) < full_size(to, mode)) return partial;
    }
    return full_groups(t, to, mode);
}

}  // namespace

// Names are matched exactly, in lower case.
std::optional<ColourMode> colour_mode_named(std::string_view name) {
    if (name == "truecolor" || name == "24bit") return ColourMode::truecolor;
    if (name == "256") return ColourMode::palette256;
    if (name == "16") return ColourMode::ansi16;
    if (name == "mono") return ColourMode::monochrome;
    return std::nullopt;
}

ColourMode colour_mode_from(const char* fenedit_colors, const char* no_color, const char* colorterm,
                            const char* term) {
    // A value that names no mode is not an error: the choice passes on to the next variables.
    if (const auto chosen = colour_mode_named(fenedit_colors ? fenedit_colors : "")) {
        return *chosen;
    }
    // Any non-empty value counts, even "0".
    if (no_color != nullptr && *no_color != '\0') return ColourMode::monochrome;
    const std::string_view depth = colorterm ? colorterm : "";
    if (depth == "truecolor" || depth == "24bit") return ColourMode::truecolor;
    // Found anywhere in the name, so "screen-256color" qualifies as well as "xterm-256color".
    if (term != nullptr && std::string_view(term).find("256color") != std::string_view::npos) {
        return ColourMode::palette256;
    }
    return ColourMode::ansi16;
}

int palette256_index(int pc_colour) {
    // The mask keeps the index inside the table for any argument: 16 reads entry 0.
    return nearest256[static_cast<std::size_t>(pc_colour & 15)];
}

bool same_look(std::uint8_t a, std::uint8_t b, ColourMode mode) {
    // Outside monochrome even attributes that differ in one bit count as different. In monochrome
    // 0x07 and 0x17 are alike: both have a dark background, no bright foreground and no blink, so
    // look 0.
    if (mode != ColourMode::monochrome) return a == b;
    return monochrome_look(a) == monochrome_look(b);
}

std::size_t sgr_for_size(std::uint8_t attribute, ColourMode mode) {
    return full_size(attribute, mode);
}

std::size_t sgr_change_size(std::uint8_t from, std::uint8_t to, ColourMode mode) {
    if (same_look(from, to, mode)) return 0;
    if (mode == ColourMode::monochrome) return full_size(to, mode);
    return std::min(groups_size(partial_groups(texts(mode), from, to)), full_size(to, mode));
}

void append_sgr_for(std::string& out, std::uint8_t attribute, ColourMode mode) {
    append_groups(out, full_groups(texts(mode), attribute, mode));
}

void append_sgr_change(std::string& out, std::uint8_t from, std::uint8_t to, ColourMode mode) {
    if (same_look(from, to, mode)) return;
    append_groups(out, change_groups(from, to, mode));
}

char* write_sgr_for(char* out, std::uint8_t attribute, ColourMode mode) {
    return write_groups(out, full_groups(texts(mode), attribute, mode));
}

char* write_sgr_change(char* out, std::uint8_t from, std::uint8_t to, ColourMode mode) {
    if (same_look(from, to, mode)) return out;
    return write_groups(out, change_groups(from, to, mode));
}

std::string sgr_for(std::uint8_t attribute, ColourMode mode) {
    std::string out;
    append_sgr_for(out, attribute, mode);
    return out;
}

// The result is empty when the two attributes look the same in the mode.
std::string sgr_change(std::uint8_t from, std::uint8_t to, ColourMode mode) {
    std::string out;
    append_sgr_change(out, from, to, mode);
    return out;
}

}  // namespace host
