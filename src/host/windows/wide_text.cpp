/*
 * Converts between UTF-16 and UTF-8 one code point at a time. Surrogate pairs are joined on the
 * way out and split again on the way in, while a lone surrogate passes through both directions as
 * a code point of its own.
 */
#include "host/windows/wide_text.h"

#include "host/cp437.h"

namespace host {
namespace {

bool high_surrogate(char32_t c) {
    return c >= 0xD800 && c < 0xDC00;
}

bool low_surrogate(char32_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

void append_utf16(std::wstring& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<wchar_t>(c);
    } else {
        // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give D83D DE00.
        c -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (c >> 10));
        out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    }
}

}  // namespace

std::string wide_to_utf8(std::wstring_view wide) {
    std::string out;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = static_cast<char16_t>(wide[i]);
        if (high_surrogate(c) && i + 1 < wide.size() &&
            low_surrogate(static_cast<char16_t>(wide[i + 1]))) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(wide[++i]) - 0xDC00);
        }
        append_utf8(out, c);
    }
    return out;
}

std::wstring utf8_to_wide(std::string_view bytes) {
    std::wstring out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // C0 and C1 could only begin overlong forms and F5 upwards lies beyond U+10FFFF, so they
        // get 0, as does a stray continuation byte.
        const int length = lead < 0x80                   ? 1
                           : lead >= 0xF0 && lead < 0xF5 ? 4
                           : lead >= 0xE0 && lead < 0xF0 ? 3
                           : lead >= 0xC2 && lead < 0xE0 ? 2
                                                         : 0;
        char32_t c = length == 1   ? lead
                     : length == 2 ? lead & 0x1F
                     : length == 3 ? lead & 0x0F
                                   : lead & 0x07;
        // Checked before the loop, which therefore never reads past the end of a cut-off sequence.
        bool good = length > 0 && i + static_cast<std::size_t>(length) <= bytes.size();
        for (int k = 1; good && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            good = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Refuses overlong forms: E0 80 AF would decode to 0x2F, below 0x800. Surrogate values are
        // let through, as names with an unpaired one depend on it.
        const char32_t least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0;
        if (!good || c < least || c > 0x10FFFF) {
            out += static_cast<wchar_t>(0xFFFD);
            // Only one byte is skipped, so a valid character after a broken lead survives: E2 41
            // gives U+FFFD and "A".
            ++i;
            continue;
        }
        append_utf16(out, c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

}  // namespace host
