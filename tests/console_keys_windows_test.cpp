// Console key events to console codes, over KEY_EVENT records as Windows' console sends them
// for the US, German and French layouts: AltGr, dead keys, Alt with the keypad's digits, and
// Shift, Ctrl and Alt with keys that have no character.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "host/windows/console_keys.h"

namespace {

using Codes = std::vector<std::uint8_t>;

// One ConsoleKeys sees the whole sequence, as it has to remember things between events, such as
// the first half of a surrogate pair. A new one for each call keeps one case from affecting the
// next.
Codes translated(const std::vector<host::ConsoleKeyEvent>& events) {
    host::ConsoleKeys keys;
    Codes codes;
    for (const auto& event : events) keys.translate(event, codes);
    return codes;
}

// A press with a repeat count of 1. A unit of 0 means that the console sent no character, as for
// arrows and dead keys.
host::ConsoleKeyEvent down(std::uint16_t virtual_key, std::uint16_t scan, char16_t unit = 0,
                           std::uint32_t state = 0) {
    return {true, 1, virtual_key, scan, unit, state};
}

// A release can carry a character too: ordinary keys repeat theirs, which must be ignored, and
// Alt's brings the one typed on the keypad.
host::ConsoleKeyEvent up(std::uint16_t virtual_key, std::uint16_t scan, char16_t unit = 0,
                         std::uint32_t state = 0) {
    return {false, 1, virtual_key, scan, unit, state};
}

constexpr std::uint32_t alt = LEFT_ALT_PRESSED, ctrl = LEFT_CTRL_PRESSED, shift = SHIFT_PRESSED;
// Both an Alt and a Ctrl bit are set, so code that looks at one of them alone would take AltGr+0
// for Alt+0.
constexpr std::uint32_t alt_gr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;  // as Windows reports it
// The keypad's arrows have the same scan codes without this bit, which is how keypad digits typed
// with Alt are told from real arrows.
constexpr std::uint32_t gray = ENHANCED_KEY;  // the arrows and the block above them
// Lock keys share the state word with Shift, Ctrl and Alt, so a comparison of the whole word with
// 0 would go wrong while Num Lock is on.
constexpr std::uint32_t num_lock = NUMLOCK_ON;

// A key with a character gives one byte, in CP437; a key without one gives 0 and then a second
// byte, mostly its scan code.
TEST(ConsoleKeys, KeysAsTheConsoleReportsThem) {
    struct Case {
        const char* key;
        host::ConsoleKeyEvent event;
        Codes codes;
    };
    // F11 and F12 don't send their scan codes: 0x57 becomes 0x85 and 0x58 becomes 0x86. When the
    // scan code is 0, the virtual key decides. A character goes before the scan code, so 8 on the
    // keypad isn't Up. Alt+0 gives 0, 0x81 with or without its character, but Alt+1 has no code of
    // its own and stays '1'.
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
             Case{"Alt+0", down('0', 0x0B, u'0', alt), {0, 0x81}},
             Case{"Alt+0 without its character", down('0', 0x0B, 0, alt), {0, 0x81}},
             Case{"Alt+1, which nothing uses", down('1', 0x02, u'1', alt), {'1'}},
             Case{"Alt+Backspace", down(0x08, 0x0E, 0x08, alt), {0, 0x0E}},
             Case{"Alt+Backspace as wine's console on a terminal has it",
                  down(0x08, 0x0E, 0x7F, alt | ctrl),
                  {0, 0x0E}},
             Case{"a key with nothing to tell it", down(0, 0), {}},
         }) {
        // The vectors are compared whole, so a stray extra byte fails as well.
        EXPECT_EQ(translated({event}), codes) << key;
    }
}

// Each layout's characters, AltGr's among them, and dead keys, which send nothing until the
// key they are put on.
TEST(ConsoleKeys, LayoutsAltGrAndDeadKeysTypeTheirCharacters) {
    // Several events to a case, since a dead key and its letter are separate presses.
    struct Case {
        const char* key;
        std::vector<host::ConsoleKeyEvent> events;
        Codes codes;
    };
    for (const auto& [key, events, codes] : {
             // US
             Case{"US y", {down('Y', 0x15, u'y'), up('Y', 0x15, u'y')}, {'y'}},
             Case{"US Shift+2", {down('2', 0x03, u'@', shift)}, {'@'}},
             // German
             Case{"German z, where US has y", {down('Z', 0x15, u'z')}, {'z'}},
             Case{"German \u00e4", {down(VK_OEM_7, 0x28, u'\u00e4')}, {0x84}},
             Case{"German \u00df", {down(VK_OEM_4, 0x0C, u'\u00df')}, {0xE1}},
             Case{"German AltGr+Q", {down('Q', 0x10, u'@', alt_gr)}, {'@'}},
             Case{"German AltGr+7", {down('7', 0x08, u'{', alt_gr)}, {'{'}},
             Case{"German AltGr+0, which is no Alt+0", {down('0', 0x0B, u'}', alt_gr)}, {'}'}},
             Case{"German AltGr+E, the euro CP437 lacks", {down('E', 0x12, u'\u20ac', alt_gr)}, {}},
             Case{"German dead ^ then a",
                  {down(VK_OEM_5, 0x29), up(VK_OEM_5, 0x29), down('A', 0x1E, u'\u00e2')},
                  {0x83}},
             Case{"German dead \u00b4 then e",
                  {down(VK_OEM_6, 0x0D), down('E', 0x12, u'\u00e9')},
                  {0x82}},
             Case{"German dead ^ then Space",
                  {down(VK_OEM_5, 0x29), down(VK_SPACE, 0x39, u'^')},
                  {'^'}},
             // French
             Case{"French &, on the 1 key", {down('1', 0x02, u'&')}, {'&'}},
             Case{"French \u00e9, on the 2 key", {down('2', 0x03, u'\u00e9')}, {0x82}},
             Case{"French a, where US has q", {down('A', 0x10, u'a')}, {'a'}},
             Case{"French AltGr+\u00e0, the 0 key", {down('0', 0x0B, u'@', alt_gr)}, {'@'}},
             Case{"French Alt+\u00e0, the 0 key", {down('0', 0x0B, u'\u00e0', alt)}, {0, 0x81}},
             Case{"French dead ^ then e",
                  {down(VK_OEM_6, 0x1A), down('E', 0x12, u'\u00ea')},
                  {0x88}},
             Case{"French dead \u00a8 then i",
                  {down(VK_OEM_6, 0x1A, 0, shift), down('I', 0x17, u'\u00ef')},
                  {0x8B}},
         }) {
        // The first case has a release with its character as well, and 'y' must still come once.
        EXPECT_EQ(translated(events), codes) << key;
    }
}

// Alt held, digits on the keypad, Alt let go: the console sends the character with the release,
// and the digits, which share the arrows' scan codes, are no keys of their own.
TEST(ConsoleKeys, AltWithTheKeypadsDigitsTypesTheCharacterOnRelease) {
    // Builds the events of one Alt entry: Alt down, a press and a release for each digit, Alt up
    // with the character. `locks` goes into all of them, as Num Lock stays on throughout.
    const auto alt_digits = [](std::vector<std::pair<std::uint16_t, std::uint16_t>> keys,
                               std::uint32_t locks, char16_t typed) {
        std::vector<host::ConsoleKeyEvent> events = {down(VK_MENU, 0x38, 0, alt | locks)};
        for (const auto& [virtual_key, scan] : keys) {
            // The digits carry no character of their own, only the Alt bit.
            events.push_back(down(virtual_key, scan, 0, alt | locks));
            events.push_back(up(virtual_key, scan, 0, alt | locks));
        }
        // Alt is already up in the state of its own release, so the translator can't rely on the
        // Alt bit to know this event.
        events.push_back(up(VK_MENU, 0x38, typed, locks));
        return events;
    };
    struct Case {
        const char* key;
        std::vector<host::ConsoleKeyEvent> events;
        Codes codes;
    };
    // With Num Lock off the digits come as Insert, Down and PgDn, yet 0233 must give only 0x82,
    // not 0, 0x52 and so on before it. The gray bit makes Up with Alt a real key, 0, 0x98. Without
    // Alt the keypad's arrows are plain arrows, and Alt let go with unit 0 types nothing.
    for (const auto& [key, events, codes] : {
             Case{"Alt+0233, Num Lock on",
                  alt_digits({{VK_NUMPAD0, 0x52},
                              {VK_NUMPAD2, 0x50},
                              {VK_NUMPAD3, 0x51},
                              {VK_NUMPAD3, 0x51}},
                             num_lock, u'\u00e9'),
                  {0x82}},
             Case{"Alt+0233, Num Lock off",
                  alt_digits({{VK_INSERT, 0x52}, {VK_DOWN, 0x50}, {VK_NEXT, 0x51}, {VK_NEXT, 0x51}},
                             0, u'\u00e9'),
                  {0x82}},
             Case{"Alt+130, the OEM code",
                  alt_digits({{VK_END, 0x4F}, {VK_NEXT, 0x51}, {VK_INSERT, 0x52}}, 0, u'\u00e9'),
                  {0x82}},
             Case{"Alt+65",
                  alt_digits({{VK_NUMPAD6, 0x4D}, {VK_NUMPAD5, 0x4C}}, num_lock, u'A'),
                  {'A'}},
             Case{"Alt pressed and let go alone", alt_digits({}, 0, 0), {}},
             Case{"Alt with the gray arrows is no digit",
                  {down(VK_MENU, 0x38, 0, alt), down(VK_UP, 0x48, 0, alt | gray),
                   up(VK_UP, 0x48, 0, alt | gray), up(VK_MENU, 0x38)},
                  {0, 0x98}},
             Case{"the keypad's arrows without Alt",
                  {down(VK_UP, 0x48), down(VK_INSERT, 0x52)},
                  {0, 0x48, 0, 0x52}},
         }) {
        // A digit that leaked through as a key would show here as extra bytes before the
        // character.
        EXPECT_EQ(translated(events), codes) << key;
    }
}

// Shift, Ctrl or Alt with a key that has no character: the PC's own code for the pair, so that
// no screen takes Shift+Tab for Tab or Ctrl+Right for Right. Shift leaves the arrows as they are.
TEST(ConsoleKeys, ModifiedKeysAreNotThePlainKey) {
    struct Case {
        const char* key;
        host::ConsoleKeyEvent event;
        Codes codes;
    };
    // The second byte depends on the modifier: F10 is 0x44 alone, 0x5D with Shift, 0x67 with Ctrl
    // and 0x71 with Alt. Tab has a character, but with Shift or Ctrl the pair's code goes before
    // it. Ctrl+Enter keeps the character it came with, 0x0A, while Ctrl+Backspace comes as 0x7F
    // and must still be 0x08.
    for (const auto& [key, event, codes] : {
             Case{"Shift+Tab", down(VK_TAB, 0x0F, u'\t', shift), {0, 0x0F}},
             Case{"Ctrl+Tab", down(VK_TAB, 0x0F, u'\t', ctrl), {0, 0x94}},
             Case{"Ctrl+Left", down(VK_LEFT, 0x4B, 0, ctrl | gray), {0, 0x73}},
             Case{"Ctrl+Right", down(VK_RIGHT, 0x4D, 0, ctrl | gray), {0, 0x74}},
             Case{"Ctrl+Up", down(VK_UP, 0x48, 0, ctrl | gray), {0, 0x8D}},
             Case{"Ctrl+Down", down(VK_DOWN, 0x50, 0, ctrl | gray), {0, 0x91}},
             Case{"Ctrl+PgUp", down(VK_PRIOR, 0x49, 0, ctrl | gray), {0, 0x84}},
             Case{"Ctrl+PgDn", down(VK_NEXT, 0x51, 0, ctrl | gray), {0, 0x76}},
             Case{"Ctrl+Home", down(VK_HOME, 0x47, 0, ctrl | gray), {0, 0x77}},
             Case{"Ctrl+End", down(VK_END, 0x4F, 0, ctrl | gray), {0, 0x75}},
             Case{"Right Ctrl+Left", down(VK_LEFT, 0x4B, 0, RIGHT_CTRL_PRESSED | gray), {0, 0x73}},
             Case{"Alt+Right", down(VK_RIGHT, 0x4D, 0, alt | gray), {0, 0x9D}},
             Case{"Shift+F10", down(VK_F10, 0x44, 0, shift), {0, 0x5D}},
             Case{"Ctrl+F10", down(VK_F10, 0x44, 0, ctrl), {0, 0x67}},
             Case{"Alt+F10", down(VK_F10, 0x44, 0, alt), {0, 0x71}},
             Case{"Ctrl+F12", down(VK_F12, 0x58, 0, ctrl), {0, 0x8A}},
             Case{"Shift+Up", down(VK_UP, 0x48, 0, shift | gray), {0, 0x48}},
             Case{"Shift+Right", down(VK_RIGHT, 0x4D, 0, shift | gray), {0, 0x4D}},
             Case{"Caps Lock and Num Lock change nothing",
                  down(VK_TAB, 0x0F, u'\t', CAPSLOCK_ON | num_lock),
                  {0x09}},
             Case{"Ctrl+Enter", down(VK_RETURN, 0x1C, u'\n', ctrl), {0x0A}},
             Case{"Shift+Esc", down(VK_ESCAPE, 0x01, 0x1B, shift), {0x1B}},
             Case{"Ctrl+Backspace", down(VK_BACK, 0x0E, 0x7F, ctrl), {0x08}},
         }) {
        // Either Ctrl key counts: the right one with Left gives the same 0x73 as the left one.
        EXPECT_EQ(translated({event}), codes) << key;
    }
}

TEST(ConsoleKeys, ReleasesGiveNothingAndRepeatsGiveTheKeyEachTime) {
    // The 'a' is dropped though its release holds the character; Alt's release has none here, so
    // it gives nothing either.
    EXPECT_EQ(translated({up(0x26, 0x48), up('A', 0x1E, u'a'), up(VK_MENU, 0x38)}), Codes{});
    // One event can stand for several presses, with the count in its second field. The two bytes
    // are repeated as a pair, so a 0 is never parted from its code.
    EXPECT_EQ(translated({{true, 3, 0x26, 0x48, 0}}), (Codes{0, 0x48, 0, 0x48, 0, 0x48}));
    EXPECT_EQ(translated({{true, 2, 'A', 0x1E, u'a'}}), (Codes{'a', 'a'}));
}

// A character above U+FFFF comes as two events, 0xD83D and then 0xDE00 for U+1F600, so the first
// half has to be held until the next event shows whether its partner follows.
TEST(ConsoleKeys, SurrogatePairsAreOneCharacter) {
    // U+1F600 has no CP437 code; neither half may arrive as a key of its own.
    EXPECT_EQ(translated({down(0, 0, 0xD83D), down(0, 0, 0xDE00)}), Codes{});
    // A lone low half is dropped; a high half followed by a plain character gives the character.
    EXPECT_EQ(translated({down(0, 0, 0xDE00), down(0, 0, 0xD83D), down(0, 0, u'b')}), Codes{'b'});
}

}  // namespace
