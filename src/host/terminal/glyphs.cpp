// CP437 codes as terminal bytes, charset by charset.
#include "host/terminal/glyphs.h"

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string_view>

#include "host/cp437.h"
#include "host/host_state.h"

namespace host {
namespace {

// The VT100 special graphics have single lines only, so each double or mixed line takes the
// single line of the same shape.
constexpr std::u32string_view box_lines = U"─│┌┐└┘├┤┬┴┼═║╒╓╔╕╖╗╘╙╚╛╜╝╞╟╠╡╢╣╤╥╦╧╨╩╪╫╬";
constexpr std::string_view box_line_bytes = "qxlkmjtuwvnqxlllkkkmmmjjjtttuuuwwwvvvnnn";
static_assert(box_lines.size() == box_line_bytes.size());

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

// The glyph's bytes in the current locale, when its character set has the glyph.
std::optional<std::string> in_locale(char32_t c) {
    std::array<char, MB_LEN_MAX> buffer{};
    std::mbstate_t state{};
    const std::size_t size = std::wcrtomb(buffer.data(), static_cast<wchar_t>(c), &state);
    if (size == static_cast<std::size_t>(-1) || size == 0) return std::nullopt;
    const std::string bytes(buffer.data(), size);
    // A stateful charset would need shifts around it; those are controls and are refused here.
    if (holds_control(bytes)) return std::nullopt;
    return bytes;
}

Glyph fallback(std::uint8_t code) {
    const char32_t c = cp437_to_unicode[code];
    if (const auto line = line_drawing_byte(c)) return Glyph{std::string(1, *line), true};
    return Glyph{std::string(1, cp437_to_ascii(code)), false};
}

GlyphTable utf8_table() {
    GlyphTable table;
    for (int code = 0; code < 256; ++code) {
        append_utf8(table[static_cast<std::size_t>(code)].bytes,
                    cp437_to_unicode[static_cast<std::size_t>(code)]);
    }
    return table;
}

GlyphTable ascii_table() {
    GlyphTable table;
    for (int code = 0; code < 256; ++code) {
        table[static_cast<std::size_t>(code)] = fallback(static_cast<std::uint8_t>(code));
    }
    return table;
}

GlyphTable locale_table() {
    GlyphTable table = ascii_table();
    for (int code = 1; code < 256; ++code) {
        if (code >= 0x20 && code < 0x7F) continue;  // ASCII is ASCII in every locale we take
        if (auto bytes = in_locale(cp437_to_unicode[static_cast<std::size_t>(code)])) {
            table[static_cast<std::size_t>(code)] = Glyph{*bytes, false};
        }
    }
    return table;
}

}  // namespace

std::optional<char> line_drawing_byte(char32_t c) {
    const std::size_t at = box_lines.find(c);
    if (at == std::u32string_view::npos) return std::nullopt;
    return box_line_bytes[at];
}

const GlyphTable& glyph_table(Charset charset) {
    // Each table is built the first time it is asked for: a run uses one.
    switch (charset) {
        case Charset::utf8: {
            static const GlyphTable utf8 = utf8_table();
            return utf8;
        }
        case Charset::ascii: {
            static const GlyphTable ascii = ascii_table();
            return ascii;
        }
        case Charset::locale:
            break;
    }
    const char* name = std::setlocale(LC_CTYPE, nullptr);
    const std::string now = name ? name : "";
    std::shared_ptr<LocaleGlyphs>& built = host_state.locale_glyphs;
    if (!built) {
        built = std::make_shared<LocaleGlyphs>(LocaleGlyphs{now, locale_table()});
    } else if (built->locale != now) {
        // Rebuilt in place, so that a table handed out before is still good to read.
        *built = {now, locale_table()};
    }
    return built->table;
}

}  // namespace host
