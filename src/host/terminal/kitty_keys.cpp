// The kitty keyboard protocol's own key forms.
#include "host/terminal/kitty_keys.h"

#include "host/cp437.h"

namespace host {
namespace {

constexpr std::uint32_t shift = 1, alt = 2, ctrl = 4;
// Caps Lock and Num Lock say nothing about the key.
constexpr std::uint32_t lock_bits = 64 | 128;

struct KittyKey {
    std::uint32_t code;
    Key key;
};

// The keys with numbers of their own: Esc, Enter, Tab, Backspace and the keypad's (Num Lock
// on gives its digits, off its cursor keys).
constexpr KittyKey kitty_keys[] = {
    {27, key_esc},           {13, key_enter},         {9, key_tab},
    {127, key_backspace},    {8, key_backspace},      {57399, plain_key('0')},
    {57400, plain_key('1')}, {57401, plain_key('2')}, {57402, plain_key('3')},
    {57403, plain_key('4')}, {57404, plain_key('5')}, {57405, plain_key('6')},
    {57406, plain_key('7')}, {57407, plain_key('8')}, {57408, plain_key('9')},
    {57409, plain_key('.')}, {57410, plain_key('/')}, {57411, plain_key('*')},
    {57412, plain_key('-')}, {57413, plain_key('+')}, {57414, key_enter},
    {57415, plain_key('=')}, {57416, plain_key(',')}, {57417, key_left},
    {57418, key_right},      {57419, key_up},         {57420, key_down},
    {57421, key_pgup},       {57422, key_pgdn},       {57423, key_home},
    {57424, key_end},        {57425, key_insert},     {57426, key_delete},
};

constexpr KittyKey kitty_plain_csi[] = {
    {'P', key_f1},
    {'Q', key_f2},
    {'R', key_f3},
    {'S', key_f4},
};

void push(Key key, std::vector<std::uint8_t>& codes) {
    if (key.extended) codes.push_back(0);
    codes.push_back(key.code);
}

}  // namespace

void kitty_key_codes(std::uint32_t code, std::uint32_t modifiers,
                     std::vector<std::uint8_t>& codes) {
    const std::uint32_t held = (modifiers > 0 ? modifiers - 1 : 0) & ~lock_bits;
    if ((held & ~(shift | alt | ctrl)) != 0) return;  // Super, Hyper, Meta: no console key
    if (held == alt && (code == 127 || code == 8)) return push(key_alt_backspace, codes);
    // A key of its own, modifiers taken as the plain key, as for the other terminals' forms.
    for (const KittyKey& entry : kitty_keys) {
        if (entry.code == code) return push(entry.key, codes);
    }
    if (held == alt && code == '0') return push(key_alt_0, codes);
    if ((held & alt) != 0) return;  // Alt with another key, as ESC and a key elsewhere
    if ((held & ctrl) != 0) {
        const bool letter_or_mark = (code >= '@' && code <= '_') || (code >= 'a' && code <= 'z');
        if (letter_or_mark && (code & 0x1F) != 0)
            codes.push_back(static_cast<std::uint8_t>(code & 0x1F));
        return;
    }
    if (code < 0x20) return;
    if (const auto cp437 = unicode_to_cp437(static_cast<char32_t>(code))) codes.push_back(*cp437);
}

std::optional<Key> kitty_plain_csi_key(std::uint8_t final_byte) {
    for (const KittyKey& entry : kitty_plain_csi) {
        if (entry.code == final_byte) return entry.key;
    }
    return std::nullopt;
}

}  // namespace host
