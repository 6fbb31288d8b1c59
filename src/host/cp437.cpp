/*
 * Converts between code page 437 bytes, Unicode code points, UTF-8 and ASCII look-alikes, with one
 * table behind the lookups in both directions. utf8_to_cp437 feeds bytes through a Utf8Decoder and
 * passes each finished character to unicode_to_cp437, which searches the table; cp437_to_ascii
 * reads the table by index and sorts the glyph into groups. What has no equivalent becomes nullopt
 * in unicode_to_cp437 and '?' in the other two.
 */
#include "host/cp437.h"

#include "host/utf8.h"

namespace host {

// The index is the code itself, so inserting or removing an entry would shift each glyph after it.
const std::array<char32_t, 256> cp437_to_unicode = {
    U' ',      U'☺', U'☻',  U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○',  U'◙', U'♂', U'♀', U'♪', U'♫',
    U'☼',      U'►', U'◄',  U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑',  U'↓', U'→', U'←', U'∟', U'↔',
    U'▲',      U'▼', U' ',  U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',',
    U'-',      U'.', U'/',  U'0', U'1', U'2', U'3', U'4', U'5', U'6',  U'7', U'8', U'9', U':', U';',
    U'<',      U'=', U'>',  U'?', U'@', U'A', U'B', U'C', U'D', U'E',  U'F', U'G', U'H', U'I', U'J',
    U'K',      U'L', U'M',  U'N', U'O', U'P', U'Q', U'R', U'S', U'T',  U'U', U'V', U'W', U'X', U'Y',
    U'Z',      U'[', U'\\', U']', U'^', U'_', U'`', U'a', U'b', U'c',  U'd', U'e', U'f', U'g', U'h',
    U'i',      U'j', U'k',  U'l', U'm', U'n', U'o', U'p', U'q', U'r',  U's', U't', U'u', U'v', U'w',
    U'x',      U'y', U'z',  U'{', U'|', U'}', U'~', U'⌂', U'Ç', U'ü',  U'é', U'â', U'ä', U'à', U'å',
    U'ç',      U'ê', U'ë',  U'è', U'ï', U'î', U'ì', U'Ä', U'Å', U'É',  U'æ', U'Æ', U'ô', U'ö', U'ò',
    U'û',      U'ù', U'ÿ',  U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',  U'á', U'í', U'ó', U'ú', U'ñ',
    U'Ñ',      U'ª', U'º',  U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«',  U'»', U'░', U'▒', U'▓', U'│',
    U'┤',      U'╡', U'╢',  U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜',  U'╛', U'┐', U'└', U'┴', U'┬',
    U'├',      U'─', U'┼',  U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠',  U'═', U'╬', U'╧', U'╨', U'╤',
    U'╥',      U'╙', U'╘',  U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█',  U'▄', U'▌', U'▐', U'▀', U'α',
    U'ß',      U'Γ', U'π',  U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω',  U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡',      U'±', U'≥',  U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙',  U'·', U'√', U'ⁿ', U'²', U'■',
    U'\u00A0',
};

std::optional<std::uint8_t> unicode_to_cp437(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
    // The search starts at 0x7F, so glyphs of the control codes are not found: U'♥', code 0x03,
    // gives nullopt, while U'é' gives 0x82.
    for (int code = 0x7F; code < 256; ++code) {
        if (cp437_to_unicode[static_cast<std::size_t>(code)] == c) {
            return static_cast<std::uint8_t>(code);
        }
    }
    return std::nullopt;
}

char cp437_to_ascii(std::uint8_t code) {
    if (code >= 0x20 && code < 0x7F) return static_cast<char>(code);
    // Both blanks are settled before the table is read; their entries match no group below and
    // would end as '?'.
    if (code == 0x00 || code == 0xFF) return ' ';
    const char32_t c = cp437_to_unicode[code];
    // The range is the whole box-drawing block. Straight lines are picked out first, so what
    // remains is a joint or corner: 0xC4 gives '-', 0xDA gives '+'.
    if (c >= U'─' && c <= U'╿') {
        // Box drawing: horizontal lines, vertical lines, and every joint or corner.
        constexpr std::u32string_view horizontal = U"─═";
        constexpr std::u32string_view vertical = U"│║";
        if (horizontal.find(c) != std::u32string_view::npos) return '-';
        if (vertical.find(c) != std::u32string_view::npos) return '|';
        return '+';
    }
    // Spans the full and half blocks as well as the three shades, which Unicode keeps together.
    if (c >= U'▀' && c <= U'▓') return '#';
    if (c == U'■') return '#';
    if (c == U'·' || c == U'∙' || c == U'•') return '.';
    if (c == U'►' || c == U'→') return '>';
    if (c == U'◄' || c == U'←') return '<';
    if (c == U'↑' || c == U'▲') return '^';
    if (c == U'↓' || c == U'▼') return 'v';
    return '?';
}

// Picks the shortest form by range: the lead byte holds the top bits and each following byte six
// more, so U+2500 becomes E2 94 80. The value is not checked; the caller passes a valid code
// point.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8_to_cp437(const std::string& bytes) {
    std::string cells;
    Utf8Decoder decoder;
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        Utf8Decoder::Step step = decoder.take(byte);
        if (step == Utf8Decoder::Step::broken) {
            // Each byte of the abandoned character becomes one '?'. The byte that broke it has not
            // been used yet and may begin a character of its own, so it is offered to the decoder
            // again.
            cells.append(static_cast<std::size_t>(decoder.lost_bytes()), '?');
            step = decoder.take(byte);
        }
        if (step == Utf8Decoder::Step::not_a_lead) {
            cells += '?';
        } else if (step == Utf8Decoder::Step::character) {
            // A character takes one cell however many bytes it had: C3 A9, é, becomes the single
            // byte 0x82.
            const auto code = unicode_to_cp437(decoder.character());
            cells += code ? static_cast<char>(*code) : '?';
        }
    }
    cells.append(static_cast<std::size_t>(decoder.pending_bytes()), '?');  // cut short
    return cells;
}

}  // namespace host
