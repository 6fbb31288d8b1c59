#include <gtest/gtest.h>

#include <vector>

#include "host/windows/console_keys.h"

namespace {

using Codes = std::vector<std::uint8_t>;

Codes translated(const std::vector<host::ConsoleKeyEvent>& events) {
    host::ConsoleKeys keys;
    Codes codes;
    for (const auto& event : events) keys.translate(event, codes);
    return codes;
}

host::ConsoleKeyEvent down(std::uint16_t virtual_key, std::uint16_t scan, char16_t unit = 0) {
    return {true, 1, virtual_key, scan, unit};
}

TEST(ConsoleKeys, KeysAsTheConsoleReportsThem) {
    struct Case {
        const char* key;
        host::ConsoleKeyEvent event;
        Codes codes;
    };
    for (const auto& [key, event, codes] : {
             Case{"Up", down(0x26, 0x48), {0, 0x48}},
             Case{"Down", down(0x28, 0x50), {0, 0x50}},
             Case{"Left", down(0x25, 0x4B), {0, 0x4B}},
             Case{"Right", down(0x27, 0x4D), {0, 0x4D}},
             Case{"PgUp", down(0x21, 0x49), {0, 0x49}},
             Case{"PgDn", down(0x22, 0x51), {0, 0x51}},
             Case{"Home", down(0x24, 0x47), {0, 0x47}},
             Case{"End", down(0x23, 0x4F), {0, 0x4F}},
             Case{"Insert", down(0x2D, 0x52), {0, 0x52}},
             Case{"Delete", down(0x2E, 0x53), {0, 0x53}},
             Case{"F1", down(0x70, 0x3B), {0, 0x3B}},
             Case{"F5", down(0x74, 0x3F), {0, 0x3F}},
             Case{"F10", down(0x79, 0x44), {0, 0x44}},
             Case{"F11", down(0x7A, 0x57), {0, 0x85}},
             Case{"F12", down(0x7B, 0x58), {0, 0x86}},
             Case{"Up without a scan code", down(0x26, 0), {0, 0x48}},
             Case{"F12 without a scan code", down(0x7B, 0), {0, 0x86}},
             Case{"Esc with its character", down(0x1B, 0x01, 0x1B), {0x1B}},
             Case{"Esc without it, as wine sends it", down(0x1B, 0x01), {0x1B}},
             Case{"Enter", down(0x0D, 0x1C, 0x0D), {0x0D}},
             Case{"Enter without its character", down(0x0D, 0x1C), {0x0D}},
             Case{"Backspace", down(0x08, 0x0E, 0x08), {0x08}},
             Case{"Tab", down(0x09, 0x0F, 0x09), {0x09}},
             Case{"Ctrl+C", down('C', 0x2E, 0x03), {0x03}},
             Case{"Ctrl+A", down('A', 0x1E, 0x01), {0x01}},
             Case{"a", down('A', 0x1E, u'a'), {'a'}},
             Case{"8 on the keypad, which shares Up's scan code", down(0x68, 0x48, u'8'), {'8'}},
             Case{"e acute", down(0, 0, u'é'), {0x82}},
             Case{"a character CP437 lacks", down(0, 0, u'€'), {}},
             Case{"Shift alone", down(0x10, 0x2A), {}},
             Case{"Alt+0", {true, 1, '0', 0x0B, u'0', true}, {0, 0x81}},
             Case{"Alt+0 without its character", {true, 1, '0', 0x0B, 0, true}, {0, 0x81}},
             Case{"Alt+1, which nothing uses", {true, 1, '1', 0x02, u'1', true}, {'1'}},
             Case{"0 typed with AltGr, which is no Alt+0", down('0', 0x0B, u'}'), {'}'}},
             Case{"a key with nothing to tell it", down(0, 0), {}},
         }) {
        EXPECT_EQ(translated({event}), codes) << key;
    }
}

TEST(ConsoleKeys, ReleasesGiveNothingAndRepeatsGiveTheKeyEachTime) {
    EXPECT_EQ(translated({{false, 1, 0x26, 0x48, 0}, {false, 1, 'A', 0x1E, u'a'}}), Codes{});
    EXPECT_EQ(translated({{true, 3, 0x26, 0x48, 0}}), (Codes{0, 0x48, 0, 0x48, 0, 0x48}));
    EXPECT_EQ(translated({{true, 2, 'A', 0x1E, u'a'}}), (Codes{'a', 'a'}));
}

TEST(ConsoleKeys, SurrogatePairsAreOneCharacter) {
    // U+1F600 has no CP437 code; neither half may arrive as a key of its own.
    EXPECT_EQ(translated({down(0, 0, 0xD83D), down(0, 0, 0xDE00)}), Codes{});
    // A lone low half is dropped; a high half followed by a plain character gives the character.
    EXPECT_EQ(translated({down(0, 0, 0xDE00), down(0, 0, 0xD83D), down(0, 0, u'b')}), Codes{'b'});
}

}  // namespace
