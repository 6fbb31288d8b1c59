// How each CP437 code reaches the terminal in the character set the terminal takes: the bytes
// to send, and whether they are meant in the VT100 line-drawing set.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// utf8: every glyph as UTF-8. locale: the locale's own character set, box lines through the
// line-drawing set, the rest as ASCII look-alikes. ascii: the same with plain ASCII.
enum class Charset { utf8, locale, ascii };

struct Glyph {
    std::string_view bytes;  // in the table's own storage, which lives as long as the table
    bool line_drawing = false;
    friend constexpr bool operator==(const Glyph&, const Glyph&) = default;
};

// The glyphs of the 256 codes in one character set, and which of them look alike, so that a
// frame compares cells by a table look-up. At the start of each glyph's bytes at least
// glyph_block bytes can be read, so that a short glyph is copied in one block.
constexpr std::size_t glyph_block = 4;

struct GlyphTable {
    std::array<Glyph, 256> glyphs;
    // The lowest code drawn with the same bytes: codes that look alike have the same.
    std::array<std::uint8_t, 256> look{};

    constexpr const Glyph& operator[](std::size_t code) const { return glyphs[code]; }
    constexpr auto begin() const { return glyphs.begin(); }
    constexpr auto end() const { return glyphs.end(); }
    constexpr bool same_look(std::uint8_t a, std::uint8_t b) const { return look[a] == look[b]; }
    // A blank shows its background only.
    constexpr bool blank(std::uint8_t code) const { return same_look(code, ' '); }
};

// The locale's table, kept in host_state until LC_CTYPE names another. Its glyphs point into
// `bytes`, so it stays where it was made.
struct LocaleGlyphs {
    LocaleGlyphs() = default;
    LocaleGlyphs(const LocaleGlyphs&) = delete;
    LocaleGlyphs& operator=(const LocaleGlyphs&) = delete;

    std::string locale;
    std::array<std::array<char, MB_LEN_MAX>, 256> bytes{};  // of the glyphs the locale has
    static_assert(MB_LEN_MAX >= glyph_block);
    GlyphTable table;
};

// For `locale`, as the C library converts in the current LC_CTYPE (built again when that
// changes); the others are made by the compiler.
const GlyphTable& glyph_table(Charset charset);

// The line-drawing byte for a single or double box line; double lines become single ones.
constexpr std::optional<char> line_drawing_byte(char32_t c) {
    // The VT100 special graphics have single lines only, so each double or mixed line takes
    // the single line of the same shape.
    constexpr std::u32string_view box_lines = U"─│┌┐└┘├┤┬┴┼═║╒╓╔╕╖╗╘╙╚╛╜╝╞╟╠╡╢╣╤╥╦╧╨╩╪╫╬";
    constexpr std::string_view box_line_bytes = "qxlkmjtuwvnqxlllkkkmmmjjjtttuuuwwwvvvnnn";
    static_assert(box_lines.size() == box_line_bytes.size());
    const std::size_t at = box_lines.find(c);
    if (at == std::u32string_view::npos) return std::nullopt;
    return box_line_bytes[at];
}

}  // namespace host
