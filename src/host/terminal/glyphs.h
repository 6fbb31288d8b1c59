// How each CP437 code reaches the terminal in the character set the terminal takes: the bytes
// to send, and whether they are meant in the VT100 line-drawing set.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace host {

// utf8: every glyph as UTF-8. locale: the locale's own character set, box lines through the
// line-drawing set, the rest as ASCII look-alikes. ascii: the same with plain ASCII.
enum class Charset { utf8, locale, ascii };

struct Glyph {
    std::string bytes;
    bool line_drawing = false;
    friend bool operator==(const Glyph&, const Glyph&) = default;
};

using GlyphTable = std::array<Glyph, 256>;

// The locale's table, kept in host_state until LC_CTYPE names another.
struct LocaleGlyphs {
    std::string locale;
    GlyphTable table;
};

// For `locale`, as the C library converts in the current LC_CTYPE (built again when that
// changes).
const GlyphTable& glyph_table(Charset charset);

// The line-drawing byte for a single or double box line; double lines become single ones.
std::optional<char> line_drawing_byte(char32_t c);

}  // namespace host
