// UTF-8 one byte at a time, and the names shown in CP437 through it.
#include "host/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/cp437.h"

namespace {

using Step = host::Utf8Decoder::Step;

TEST(Utf8Decoder, StepsOfEachByte) {
    struct Case {
        std::string bytes;
        std::vector<Step> steps;
        char32_t character;  // after the last step, when it is Step::character
    };
    // In "\xc3" "A" the literal is split because a hex escape takes in as many hex digits as
    // follow, and A is one. Overlong forms, surrogates and values past U+10FFFF already break at
    // the second byte, without waiting for the rest.
    for (const auto& [bytes, steps, character] : {
             Case{"A", {Step::character}, U'A'},
             Case{"\xc3\xa9", {Step::pending, Step::character}, U'é'},
             Case{"\xe2\x94\x80", {Step::pending, Step::pending, Step::character}, U'─'},
             Case{"\xf0\x9f\x98\x80",
                  {Step::pending, Step::pending, Step::pending, Step::character},
                  U'\U0001F600'},
             Case{"\xf4\x8f\xbf\xbf",
                  {Step::pending, Step::pending, Step::pending, Step::character},
                  U'\U0010FFFF'},
             Case{"\x80", {Step::not_a_lead}, 0},
             Case{"\xc0", {Step::not_a_lead}, 0},  // would be overlong
             Case{"\xc1", {Step::not_a_lead}, 0},
             Case{"\xf5", {Step::not_a_lead}, 0},  // past U+10FFFF
             Case{"\xff", {Step::not_a_lead}, 0},
             Case{"\xc3"
                  "A",
                  {Step::pending, Step::broken},
                  0},
             Case{"\xe0\x9f", {Step::pending, Step::broken}, 0},  // overlong
             Case{"\xed\xa0", {Step::pending, Step::broken}, 0},  // a surrogate
             Case{"\xf0\x8f", {Step::pending, Step::broken}, 0},  // overlong
             Case{"\xf4\x90", {Step::pending, Step::broken}, 0},  // past U+10FFFF
             Case{"\xe2\x82\x1b", {Step::pending, Step::pending, Step::broken}, 0},
         }) {
        host::Utf8Decoder decoder;
        std::vector<Step> got;
        for (const char c : bytes) got.push_back(decoder.take(static_cast<std::uint8_t>(c)));
        EXPECT_EQ(got, steps) << testing::PrintToString(bytes);
        // character() is asked for only after a step that completed one.
        if (!got.empty() && got.back() == Step::character) {
            EXPECT_EQ(decoder.character(), character) << testing::PrintToString(bytes);
        }
        if (!got.empty() && got.back() == Step::broken) {
            // The byte that breaks a sequence is not counted as lost: "\xe2\x82\x1b" loses two
            // bytes, and the 0x1B is still the caller's to deal with.
            EXPECT_EQ(decoder.lost_bytes(), static_cast<int>(bytes.size()) - 1);
            // A broken sequence leaves nothing behind, so the next byte starts a new character.
            EXPECT_EQ(decoder.take('z'), Step::character) << "taken afresh";
        }
    }
}

// Each byte that is not part of a character shows as one '?', as does a character CP437 lacks.
TEST(Utf8ToCp437, EachBadByteIsOneQuestionMark) {
    struct Case {
        std::string bytes, cells;
    };
    // In "\xe0\x80\xaf" the 0x80 breaks the sequence, which costs one '?' for 0xE0; then 0x80 and
    // 0xAF cannot start a character and give one each. In "\xc3\xc3\xa9" the second 0xC3 breaks
    // the first but is tried again as a lead, so the result is '?' followed by 0x82, the é of
    // CP437. Control codes such as 0x01 and 0x7F also become '?'.
    for (const auto& [bytes, cells] : {
             Case{"Aldric", "Aldric"},
             Case{"\xc3\x89ric", "\x90ric"},
             Case{"caf\xc3\xa9", "caf\x82"},
             Case{"\xe2\x82\xac", "?"},  // € is not in CP437
             Case{"\x01", "?"},
             Case{"\x7f", "?"},
             Case{"\xe9t\xe9", "?t?"},  // Latin-1 bytes
             Case{"\xc0\xaf", "??"},
             Case{"\xe0\x80\xaf", "???"},
             Case{"\xed\xa0\x80x", "???x"},
             Case{"\xf5\x80\x80\x80", "????"},
             Case{"\xe2\x82", "??"},  // cut short
             Case{"\xe2\x82"
                  "A\xc3\xa9",
                  "??A\x82"},
             Case{"\xc3\xc3\xa9", "?\x82"},
         }) {
        // The bytes are printed in escaped form on failure, as many of these strings are not valid
        // UTF-8.
        EXPECT_EQ(host::utf8_to_cp437(bytes), cells) << testing::PrintToString(bytes);
    }
}

}  // namespace
