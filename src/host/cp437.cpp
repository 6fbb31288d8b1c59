/*
 * Converts between Unicode and the screen's one-byte codes, with '?' standing in when a name is
 * turned into cells.
 */
#include "host/cp437.h"

#include "host/utf8.h"

namespace host {

std::optional<std::uint8_t> unicode_to_cp437(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
    // Codes 0x01 to 0x1F are not searched, so their glyphs, such as ☺, give no code.
    for (int code = 0x7F; code < 256; ++code) {
        if (cp437_to_unicode[static_cast<std::size_t>(code)] == c) {
            return static_cast<std::uint8_t>(code);
        }
    }
    return std::nullopt;
}

void append_utf8(std::string& out, char32_t c) {
    std::array<char, 4> bytes{};
    out.append(bytes.data(), encode_utf8(c, bytes));
}

std::string utf8_to_cp437(const std::string& bytes) {
    std::string cells;
    Utf8Decoder decoder;
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        Utf8Decoder::Step step = decoder.take(byte);
        if (step == Utf8Decoder::Step::broken) {
            // Each lost byte becomes one '?'. The byte that broke the sequence is then offered
            // again, since it may be a character or a lead byte of its own.
            cells.append(static_cast<std::size_t>(decoder.lost_bytes()), '?');
            step = decoder.take(byte);
        }
        if (step == Utf8Decoder::Step::not_a_lead) {
            cells += '?';
        } else if (step == Utf8Decoder::Step::character) {
            const auto code = unicode_to_cp437(decoder.character());
            cells += code ? static_cast<char>(*code) : '?';
        }
    }
    cells.append(static_cast<std::size_t>(decoder.pending_bytes()), '?');  // cut short
    return cells;
}

}  // namespace host
