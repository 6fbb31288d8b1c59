// PC attributes as SGR sequences.
#include "host/terminal/colour_map.h"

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

Rgb palette256_rgb(int index) {
    if (index >= 232) {
        const int level = 8 + 10 * (index - 232);
        return {level, level, level};
    }
    const int cube = index - 16;
    return {cube_levels[static_cast<std::size_t>(cube / 36)],
            cube_levels[static_cast<std::size_t>(cube / 6 % 6)],
            cube_levels[static_cast<std::size_t>(cube % 6)]};
}

// The parameter text that sets one colour; `layer` is 3 for foreground, 4 for background.
std::string colour_parameters(int pc_colour, int layer, ColourMode mode) {
    const Rgb rgb = vga_palette[static_cast<std::size_t>(pc_colour)];
    const std::string prefix = std::to_string(layer) + "8;";
    switch (mode) {
        case ColourMode::truecolor:
            return prefix + "2;" + std::to_string(rgb.r) + ";" + std::to_string(rgb.g) + ";" +
                   std::to_string(rgb.b);
        case ColourMode::palette256: {
            static const std::array<int, 16> nearest = [] {
                std::array<int, 16> table{};
                for (int colour = 0; colour < 16; ++colour) {
                    table[static_cast<std::size_t>(colour)] = palette256_index(colour);
                }
                return table;
            }();
            return prefix + "5;" + std::to_string(nearest[static_cast<std::size_t>(pc_colour)]);
        }
        case ColourMode::ansi16:
        case ColourMode::monochrome: {
            const int ansi = ansi_of_pc[static_cast<std::size_t>(pc_colour & 7)];
            if (pc_colour >= 8) return std::to_string(layer == 3 ? 90 + ansi : 100 + ansi);
            return std::to_string(layer * 10 + ansi);
        }
    }
    return {};
}

std::string wrap(const std::string& parameters) {
    return "\x1b[" + parameters + "m";
}

void add(std::string& parameters, const std::string& more) {
    if (!parameters.empty()) parameters += ';';
    parameters += more;
}

std::string monochrome_parameters(std::uint8_t attribute) {
    std::string parameters = "0";
    if (light_background[static_cast<std::size_t>(background(attribute))]) add(parameters, "7");
    if (foreground(attribute) >= 8) add(parameters, "1");
    if (blinks(attribute)) add(parameters, "5");
    return parameters;
}

bool same_look(std::uint8_t a, std::uint8_t b, ColourMode mode) {
    if (mode != ColourMode::monochrome) return a == b;
    return monochrome_parameters(a) == monochrome_parameters(b);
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
    const Rgb want = vga_palette[static_cast<std::size_t>(pc_colour & 15)];
    int best = 16;
    int best_distance = -1;
    for (int index = 16; index < 256; ++index) {
        const Rgb have = palette256_rgb(index);
        const int distance = (have.r - want.r) * (have.r - want.r) +
                             (have.g - want.g) * (have.g - want.g) +
                             (have.b - want.b) * (have.b - want.b);
        if (best_distance < 0 || distance < best_distance) {
            best = index;
            best_distance = distance;
        }
    }
    return best;
}

std::string sgr_for(std::uint8_t attribute, ColourMode mode) {
    if (mode == ColourMode::monochrome) return wrap(monochrome_parameters(attribute));
    std::string parameters = "0";
    add(parameters, colour_parameters(foreground(attribute), 3, mode));
    add(parameters, colour_parameters(background(attribute), 4, mode));
    if (blinks(attribute)) add(parameters, "5");
    return wrap(parameters);
}

std::string sgr_change(std::uint8_t from, std::uint8_t to, ColourMode mode) {
    if (same_look(from, to, mode)) return {};
    const std::string full = sgr_for(to, mode);
    if (mode == ColourMode::monochrome) return full;
    std::string parameters;
    if (foreground(from) != foreground(to)) {
        add(parameters, colour_parameters(foreground(to), 3, mode));
    }
    if (background(from) != background(to)) {
        add(parameters, colour_parameters(background(to), 4, mode));
    }
    if (blinks(from) != blinks(to)) add(parameters, blinks(to) ? "5" : "25");
    const std::string partial = wrap(parameters);
    return partial.size() < full.size() ? partial : full;
}

}  // namespace host
