// PC attributes as the terminal's colours (SGR sequences), in the best mode the terminal has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

enum class ColourMode { truecolor, palette256, ansi16, monochrome };

// The mode FENEDIT_COLORS names: truecolor or 24bit, 256, 16, mono; none for anything else.
std::optional<ColourMode> colour_mode_named(std::string_view name);

// The mode from the environment: FENEDIT_COLORS overrides, then NO_COLOR, COLORTERM, TERM.
ColourMode colour_mode_from(const char* fenedit_colors, const char* no_color, const char* colorterm,
                            const char* term);

// The 256-colour entry (16-255) nearest a PC colour 0-15.
int palette256_index(int pc_colour);

// An SGR sequence that sets everything about `attribute`, whatever the terminal showed before.
std::string sgr_for(std::uint8_t attribute, ColourMode mode);

// Whether the two attributes look the same in the mode (monochrome shows many alike).
bool same_look(std::uint8_t a, std::uint8_t b, ColourMode mode);

// The shortest SGR sequence that takes a terminal drawing in `from` to drawing in `to`.
std::string sgr_change(std::uint8_t from, std::uint8_t to, ColourMode mode);

// The same appended to a frame, and their sizes, without building a string for each cell.
void append_sgr_for(std::string& out, std::uint8_t attribute, ColourMode mode);
void append_sgr_change(std::string& out, std::uint8_t from, std::uint8_t to, ColourMode mode);
std::size_t sgr_for_size(std::uint8_t attribute, ColourMode mode);
std::size_t sgr_change_size(std::uint8_t from, std::uint8_t to, ColourMode mode);

// The room the two below need at `out`: a change is 45 bytes at most, and its texts are
// copied in blocks of 16.
constexpr std::size_t sgr_room = 64;

// The same written at `out`, returning where they end.
char* write_sgr_for(char* out, std::uint8_t attribute, ColourMode mode);
char* write_sgr_change(char* out, std::uint8_t from, std::uint8_t to, ColourMode mode);

}  // namespace host
