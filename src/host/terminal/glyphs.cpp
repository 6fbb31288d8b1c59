// CP437 codes as terminal bytes, charset by charset.
#include "host/terminal/glyphs.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>

#include "host/cp437.h"
#include "host/host_state.h"

namespace host {
namespace {

// Each code's UTF-8 bytes, at most three for CP437, and its ASCII look-alike: what the tables
// point into, with glyph_block bytes readable at each.
struct GlyphBytes {
    std::array<std::array<char, glyph_block>, 256> utf8{};
    std::array<char, 256 + glyph_block - 1> ascii{};
};

constexpr GlyphBytes glyph_bytes = [] {
    GlyphBytes made;
    for (std::size_t code = 0; code < 256; ++code) {
        encode_utf8(cp437_to_unicode[code], made.utf8[code]);
        const char32_t c = cp437_to_unicode[code];
        const auto line = line_drawing_byte(c);
        made.ascii[code] = line ? *line : cp437_to_ascii(static_cast<std::uint8_t>(code));
    }
    return made;
}();

constexpr void find_looks(GlyphTable& table) {
    for (std::size_t code = 0; code < 256; ++code) {
        std::size_t first = 0;
        while (!(table.glyphs[first] == table.glyphs[code])) ++first;
        table.look[code] = static_cast<std::uint8_t>(first);
    }
}

constexpr GlyphTable utf8_glyphs = [] {
    GlyphTable table;
    for (std::size_t code = 0; code < 256; ++code) {
        std::array<char, glyph_block> bytes{};
        const std::size_t size = encode_utf8(cp437_to_unicode[code], bytes);
        table.glyphs[code] = {{glyph_bytes.utf8[code].data(), size}, false};
    }
    find_looks(table);
    return table;
}();

constexpr GlyphTable ascii_glyphs = [] {
    GlyphTable table;
    for (std::size_t code = 0; code < 256; ++code) {
        const bool line = line_drawing_byte(cp437_to_unicode[code]).has_value();
        table.glyphs[code] = {{&glyph_bytes.ascii[code], 1}, line};
    }
    find_looks(table);
    return table;
}();

// Bytes the terminal would take for a control: C0 and DEL anywhere, and a single byte of
// 0x80 to 0x9F where the locale's set has C1 controls there, as the ISO 8859 sets do (KOI8-R
// and CP866 have box and block glyphs there).
bool holds_control(std::string_view bytes) {
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x20 || code == 0x7F) return true;
    }
    const auto first = static_cast<unsigned char>(bytes.front());
    if (bytes.size() != 1 || first < 0x80 || first >= 0xA0) return false;
    wchar_t wide = 0;
    std::mbstate_t state{};
    const std::size_t size = std::mbrtowc(&wide, bytes.data(), 1, &state);
    // glibc's wide characters are Unicode code points.
    return size != 1 || (wide >= 0x80 && wide < 0xA0);
}

// The glyph's bytes in the current locale into `bytes`, and how many they are: none when its
// character set lacks the glyph.
std::size_t in_locale(char32_t c, std::array<char, MB_LEN_MAX>& bytes) {
    std::mbstate_t state{};
    const std::size_t size = std::wcrtomb(bytes.data(), static_cast<wchar_t>(c), &state);
    if (size == static_cast<std::size_t>(-1) || size == 0) return 0;
    // A stateful charset would need shifts around it; those are controls and are refused here.
    if (holds_control({bytes.data(), size})) return 0;
    return size;
}

void make_locale_table(LocaleGlyphs& made) {
    made.table = ascii_glyphs;
    for (std::size_t code = 1; code < 256; ++code) {
        if (code >= 0x20 && code < 0x7F) continue;  // ASCII is ASCII in every locale we take
        std::array<char, MB_LEN_MAX>& bytes = made.bytes[code];
        if (const std::size_t size = in_locale(cp437_to_unicode[code], bytes)) {
            made.table.glyphs[code] = {{bytes.data(), size}, false};
        }
    }
    find_looks(made.table);
}

}  // namespace

const GlyphTable& glyph_table(Charset charset) {
    switch (charset) {
        case Charset::utf8:
            return utf8_glyphs;
        case Charset::ascii:
            return ascii_glyphs;
        case Charset::locale:
            break;
    }
    const char* name = std::setlocale(LC_CTYPE, nullptr);
    const std::string now = name ? name : "";
    std::shared_ptr<LocaleGlyphs>& built = host_state.locale_glyphs;
    if (!built) {
        built = std::make_shared<LocaleGlyphs>();
    } else if (built->locale == now) {
        return built->table;
    }
    // Made again in place, so that a table handed out before is still good to read.
    built->locale = now;
    make_locale_table(*built);
    return built->table;
}

}  // namespace host
