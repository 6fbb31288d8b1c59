/*
 * Trims blanks from both ends, then takes off one pair of matching quotes, and only then chooses
 * how to read the rest: as an address, with backslash escapes, or as it stands. So a quoted
 * address is still decoded, while other quoted text keeps its backslashes.
 */
#include "screen/pasted_path.h"

#include <optional>

namespace screen {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::optional<char> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<char>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<char>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<char>(c - 'A' + 10);
    return std::nullopt;
}

// file:///dir/name or file://localhost/dir/name, with %XX escapes; another host's is none.
std::string from_address(std::string_view address) {
    std::string_view rest = address.substr(7);
    // Removes 9 of the 10 characters matched, so that the slash opening the path stays.
    if (rest.starts_with("localhost/")) rest.remove_prefix(9);
    if (!rest.starts_with('/')) return {};
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // "%20" gives 2 * 16 + 0 = 32, a blank; a "%" without two hex digits after it stays as
        // written.
        if (rest[i] == '%' && i + 2 < rest.size()) {
            const auto high = hex_digit(rest[i + 1]), low = hex_digit(rest[i + 2]);
            if (high && low) {
                path.push_back(static_cast<char>(*high * 16 + *low));
                i += 2;
                continue;
            }
        }
        path.push_back(rest[i]);
    }
    return path;
}

}  // namespace

std::string pasted_path(std::string_view text, char separator) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    // The size check keeps a lone quote from counting as both ends.
    const bool quoted = text.size() >= 2 && (text.front() == '\'' || text.front() == '"') &&
                        text.back() == text.front();
    if (quoted) text = text.substr(1, text.size() - 2);
    std::string path;
    if (text.starts_with("file://")) {
        path = from_address(text);
    } else if (separator == '/' && !quoted) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) ++i;  // "a\ b" is "a b"
            path.push_back(text[i]);
        }
    } else {
        path = text;
    }
    // Checked after decoding, so that "%0A" or "%00" in an address is refused too.
    for (const char c : path) {
        if (c == '\n' || c == '\r' || c == '\0') return {};  // more than one path, or none
    }
    return path;
}

}  // namespace screen
