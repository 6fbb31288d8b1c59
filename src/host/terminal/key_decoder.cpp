// Terminal key bytes to console codes.
#include "host/terminal/key_decoder.h"

#include <array>
#include <charconv>
#include <cstdlib>

#include "host/cp437.h"

namespace host {
namespace {

constexpr std::uint8_t esc = 0x1B;
constexpr std::size_t longest_key_sequence = 16;

// A key sequence's last byte (after CSI or SS3) and the scan code it stands for.
struct FinalKey {
    char final_byte;
    std::uint8_t scan;
};

constexpr std::array<FinalKey, 10> letter_keys = {{
    {'A', 0x48},  // Up
    {'B', 0x50},  // Down
    {'C', 0x4D},  // Right
    {'D', 0x4B},  // Left
    {'H', 0x47},  // Home
    {'F', 0x4F},  // End
    {'P', 0x3B},  // F1
    {'Q', 0x3C},  // F2
    {'R', 0x3D},  // F3
    {'S', 0x3E},  // F4
}};

// CSI n ~ (and rxvt's n $, n ^, n @ for the same key with Shift, Ctrl or both).
struct NumberKey {
    int number;
    std::uint8_t scan;
};

constexpr std::array<NumberKey, 20> number_keys = {{
    {1, 0x47},  {7, 0x47},   // Home
    {4, 0x4F},  {8, 0x4F},   // End
    {2, 0x52},  {3, 0x53},   // Insert, Delete
    {5, 0x49},  {6, 0x51},   // PgUp, PgDn
    {11, 0x3B}, {12, 0x3C},  // F1, F2 (rxvt)
    {13, 0x3D}, {14, 0x3E},  // F3, F4 (rxvt)
    {15, 0x3F}, {17, 0x40},  // F5, F6
    {18, 0x41}, {19, 0x42},  // F7, F8
    {20, 0x43}, {21, 0x44},  // F9, F10
    {23, 0x85}, {24, 0x86},  // F11, F12
}};

// The Linux console's ESC [ [ A to E.
constexpr std::array<FinalKey, 5> linux_fkeys = {{
    {'A', 0x3B},
    {'B', 0x3C},
    {'C', 0x3D},
    {'D', 0x3E},
    {'E', 0x3F},
}};

template <std::size_t n>
std::optional<std::uint8_t> find_final(const std::array<FinalKey, n>& table, std::uint8_t byte) {
    for (const FinalKey& key : table) {
        if (static_cast<std::uint8_t>(key.final_byte) == byte) return key.scan;
    }
    return std::nullopt;
}

bool all_digits(const std::string& text) {
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// "", "1" or "1;m": the plain key, or the key with a modifier m, which is taken as plain.
bool plain_or_modified(const std::string& parameters) {
    if (parameters.empty() || parameters == "1") return true;
    return parameters.size() > 2 && parameters.starts_with("1;") &&
           all_digits(parameters.substr(2));
}

void extended(std::vector<std::uint8_t>& codes, std::uint8_t scan) {
    codes.push_back(0);
    codes.push_back(scan);
}

}  // namespace

int escape_delay_from(const char* escdelay) {
    if (escdelay == nullptr) return default_escape_delay_ms;
    const std::string_view text(escdelay);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 10000) {
        return default_escape_delay_ms;
    }
    return value;
}

KeyDecoder::KeyDecoder(int escape_delay_ms, bool latin1)
    : delay_(escape_delay_ms), latin1_(latin1) {}

std::optional<std::int64_t> KeyDecoder::deadline() const {
    if (state_ == State::ground) return std::nullopt;
    return last_ms_ + delay_;
}

void KeyDecoder::expire(std::int64_t ms, std::vector<std::uint8_t>& codes) {
    const auto due = deadline();
    if (!due || ms <= *due) return;
    if (state_ == State::escape) codes.push_back(esc);
    state_ = State::ground;
}

void KeyDecoder::feed(std::uint8_t byte, std::int64_t ms, std::vector<std::uint8_t>& codes) {
    expire(ms, codes);
    last_ms_ = ms;
    switch (state_) {
        case State::ground:
            ground(byte, ms, codes);
            return;
        case State::escape:
            if (byte == '[') {
                state_ = State::csi;
                parameters_.clear();
                overlong_ = false;
            } else if (byte == 'O') {
                state_ = State::ss3;
                parameters_.clear();
            } else if (byte == esc) {
                codes.push_back(esc);  // Esc pressed twice: the first one was alone
            } else {
                state_ = State::ground;  // Alt with a key, or a sequence we do not know
            }
            return;
        case State::csi:
            if (byte == '[' && parameters_.empty()) {
                state_ = State::linux_fkey;
            } else if (byte == '$' && !parameters_.empty() && all_digits(parameters_)) {
                finish_csi(byte, codes);  // rxvt's Shift forms end in '$'
            } else if (byte >= 0x20 && byte <= 0x3F) {
                if (parameters_.size() < longest_key_sequence) {
                    parameters_ += static_cast<char>(byte);
                } else {
                    overlong_ = true;
                }
            } else if (byte >= 0x40 && byte <= 0x7E) {
                finish_csi(byte, codes);
            } else {
                state_ = State::ground;  // broken off: drop what came, then take the byte
                feed(byte, ms, codes);
            }
            return;
        case State::ss3:
            if (byte >= '0' && byte <= '9' && parameters_.size() < longest_key_sequence) {
                parameters_ += static_cast<char>(byte);  // old xterm's ESC O 2 P for Shift+F1
            } else if (byte >= 0x40 && byte <= 0x7E) {
                finish_ss3(byte, codes);
            } else {
                state_ = State::ground;
                feed(byte, ms, codes);
            }
            return;
        case State::linux_fkey:
            state_ = State::ground;
            if (const auto scan = find_final(linux_fkeys, byte)) {
                extended(codes, *scan);
            } else if (byte < 0x20 || byte >= 0x7F) {
                feed(byte, ms, codes);
            }
            return;
        case State::utf8:
            if ((byte & 0xC0) != 0x80) {
                state_ = State::ground;  // a broken character shows nothing
                feed(byte, ms, codes);
                return;
            }
            utf8_value_ = (utf8_value_ << 6) | (byte & 0x3Fu);
            if (--utf8_left_ > 0) return;
            state_ = State::ground;
            if (utf8_value_ < utf8_minimum_ || utf8_value_ > 0x10FFFF ||
                (utf8_value_ >= 0xD800 && utf8_value_ <= 0xDFFF)) {
                return;
            }
            if (const auto code = unicode_to_cp437(utf8_value_)) codes.push_back(*code);
            return;
    }
}

void KeyDecoder::ground(std::uint8_t byte, std::int64_t, std::vector<std::uint8_t>& codes) {
    if (byte == esc) {
        state_ = State::escape;
    } else if (byte == '\r' || byte == '\n') {
        codes.push_back(0x0D);
    } else if (byte == 0x7F || byte == 0x08) {
        codes.push_back(0x08);
    } else if (byte == 0x00) {
        // Ctrl+Space: a 0 would announce an extended key, so it is not passed on
    } else if (byte < 0x80) {
        codes.push_back(byte);  // printable ASCII, and Ctrl+letter as its control code
    } else if (latin1_) {
        if (byte >= 0xA0) {
            if (const auto code = unicode_to_cp437(byte)) codes.push_back(*code);
        }
    } else if (byte >= 0xC2 && byte <= 0xDF) {
        state_ = State::utf8;
        utf8_value_ = byte & 0x1Fu;
        utf8_left_ = 1;
        utf8_minimum_ = 0x80;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        state_ = State::utf8;
        utf8_value_ = byte & 0x0Fu;
        utf8_left_ = 2;
        utf8_minimum_ = 0x800;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        state_ = State::utf8;
        utf8_value_ = byte & 0x07u;
        utf8_left_ = 3;
        utf8_minimum_ = 0x10000;
    }
}

void KeyDecoder::finish_csi(std::uint8_t final_byte, std::vector<std::uint8_t>& codes) {
    state_ = State::ground;
    if (overlong_) return;
    if (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@') {
        const std::string number = parameters_.substr(0, parameters_.find(';'));
        const std::string rest =
            number.size() < parameters_.size() ? parameters_.substr(number.size() + 1) : "";
        if (number.empty() || !all_digits(number) || !all_digits(rest)) return;
        const int value = std::atoi(number.c_str());
        for (const NumberKey& key : number_keys) {
            if (key.number == value) extended(codes, key.scan);
        }
        return;
    }
    if (!plain_or_modified(parameters_)) return;
    if (const auto scan = find_final(letter_keys, final_byte)) extended(codes, *scan);
}

void KeyDecoder::finish_ss3(std::uint8_t final_byte, std::vector<std::uint8_t>& codes) {
    state_ = State::ground;
    if (final_byte == 'M') {
        codes.push_back(0x0D);  // the keypad's Enter
    } else if (const auto scan = find_final(letter_keys, final_byte)) {
        extended(codes, *scan);
    }
}

}  // namespace host
