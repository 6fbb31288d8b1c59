// The kitty keyboard protocol's keypad, key by key: its numbers as the protocol gives them, the
// console codes as the PC's keyboard has them, whatever lock or Shift is held.
#include "host/terminal/kitty_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Codes = std::vector<std::uint8_t>;

struct KeypadKey {
    const char* name;
    std::uint32_t code;
    Codes codes;
};

// Num Lock on sends the digits' numbers, off the cursor keys' ones.
const std::vector<KeypadKey> keypad = {
    {"KP_0", 57399, {'0'}},           {"KP_1", 57400, {'1'}},
    {"KP_2", 57401, {'2'}},           {"KP_3", 57402, {'3'}},
    {"KP_4", 57403, {'4'}},           {"KP_5", 57404, {'5'}},
    {"KP_6", 57405, {'6'}},           {"KP_7", 57406, {'7'}},
    {"KP_8", 57407, {'8'}},           {"KP_9", 57408, {'9'}},
    {"KP_DECIMAL", 57409, {'.'}},     {"KP_DIVIDE", 57410, {'/'}},
    {"KP_MULTIPLY", 57411, {'*'}},    {"KP_SUBTRACT", 57412, {'-'}},
    {"KP_ADD", 57413, {'+'}},         {"KP_ENTER", 57414, {0x0D}},
    {"KP_EQUAL", 57415, {'='}},       {"KP_SEPARATOR", 57416, {','}},
    {"KP_LEFT", 57417, {0, 0x4B}},    {"KP_RIGHT", 57418, {0, 0x4D}},
    {"KP_UP", 57419, {0, 0x48}},      {"KP_DOWN", 57420, {0, 0x50}},
    {"KP_PAGE_UP", 57421, {0, 0x49}}, {"KP_PAGE_DOWN", 57422, {0, 0x51}},
    {"KP_HOME", 57423, {0, 0x47}},    {"KP_END", 57424, {0, 0x4F}},
    {"KP_INSERT", 57425, {0, 0x52}},  {"KP_DELETE", 57426, {0, 0x53}},
    {"KP_BEGIN", 57427, {}},  // the 5 without Num Lock: the PC sends nothing for it
};

TEST(KittyKeys, EveryKeypadKeyWithAnyLockOrShift) {
    // As sent: none, no modifier, Shift, Caps Lock, Num Lock, both locks with Shift.
    for (const std::uint32_t modifiers : {0u, 1u, 1u + 1, 1u + 64, 1u + 128, 1u + 64 + 128 + 1}) {
        for (const auto& [name, code, codes] : keypad) {
            Codes got;
            host::kitty_key_codes(code, modifiers, got);
            EXPECT_EQ(got, codes) << name << " modifiers " << modifiers;
        }
    }
}

// Super, Hyper and Meta have no console key, on the keypad as elsewhere.
TEST(KittyKeys, KeypadKeysWithSuperGiveNothing) {
    for (const auto& [name, code, codes] : keypad) {
        Codes got;
        host::kitty_key_codes(code, 1 + 8, got);
        EXPECT_TRUE(got.empty()) << name;
    }
}

}  // namespace
