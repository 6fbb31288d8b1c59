// The key decoder: terminal byte sequences in, console codes out.
#include "host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Codes = std::vector<std::uint8_t>;

// Feeds all the bytes at once, then lets the Esc wait run out.
Codes decode(const std::string& bytes, bool latin1 = false) {
    // The decoder waits 40 ms, and every byte below arrives at time 0, so the wait cannot run out
    // between two bytes of one sequence.
    host::KeyDecoder decoder(40, latin1);
    Codes codes;
    for (const char c : bytes) decoder.feed(static_cast<std::uint8_t>(c), 0, codes);
    // Time 1000 lies far beyond 0 + 40, so whatever is still pending is settled here: a lone Esc
    // becomes 0x1B, while a half-received sequence or UTF-8 character gives nothing.
    decoder.expire(1000, codes);
    return codes;
}

// Keys without a character come as two codes, a zero and then the scan code: ext(0x48), cursor up,
// is {0, 0x48}.
Codes ext(std::uint8_t scan) {
    return {0, scan};
}

// The bytes run to the first zero byte, as in any C string. The codes are the whole expected
// output, so an empty list means the input must give nothing.
struct Case {
    const char* bytes;
    Codes codes;
};

void check(const std::vector<Case>& cases) {
    for (const auto& [bytes, codes] : cases) {
        // Each case gets a new decoder from decode(), so bytes left pending by one case cannot
        // change the next.
        EXPECT_EQ(decode(bytes), codes) << "bytes: " << testing::PrintToString(std::string(bytes));
    }
}

// CR and LF both give Enter's 0x0D, and 0x7F and 0x08 both give Backspace's 0x08. Characters
// beyond ASCII come out as their CP437 byte, or not at all.
TEST(KeyDecoder, PlainKeys) {
    check({
        {"\r", {0x0D}},
        {"\n", {0x0D}},
        {"\x7f", {0x08}},
        {"\x08", {0x08}},
        {"\t", {0x09}},
        {"\x1b", {0x1B}},
        {"a", {'a'}},
        {"Z~ ", {'Z', '~', ' '}},
        {"\x01", {0x01}},
        {"\x03", {0x03}},
        {"\x1a", {0x1A}},
        {"\x1c", {0x1C}},
        {"\xc3\xa9", {0x82}},                // é
        {"\xe2\x94\x80", {0xC4}},            // ─
        {"\xc2\xa0", {0xFF}},                // no-break space
        {"\xe2\x82\xac", {}},                // € is not in CP437
        {"\xe2\x98\xba", {}},                // ☺ would be the control code 0x01
        {std::string(1, '\0').c_str(), {}},  // Ctrl+Space must not announce a scan code
    });
    // A std::string knows its length, so the zero byte really reaches the decoder here; only the x
    // after it may come out.
    EXPECT_EQ(decode(std::string(1, '\0') + "x"), Codes{'x'});
}

TEST(KeyDecoder, CursorAndEditingKeys) {
    check({
        {"\x1b[A", ext(0x48)},  {"\x1b[B", ext(0x50)},  {"\x1b[C", ext(0x4D)},
        {"\x1b[D", ext(0x4B)},  {"\x1bOA", ext(0x48)},  {"\x1bOB", ext(0x50)},
        {"\x1bOC", ext(0x4D)},  {"\x1bOD", ext(0x4B)},  {"\x1b[H", ext(0x47)},
        {"\x1bOH", ext(0x47)},  {"\x1b[1~", ext(0x47)}, {"\x1b[7~", ext(0x47)},
        {"\x1b[F", ext(0x4F)},  {"\x1bOF", ext(0x4F)},  {"\x1b[4~", ext(0x4F)},
        {"\x1b[8~", ext(0x4F)}, {"\x1b[5~", ext(0x49)}, {"\x1b[6~", ext(0x51)},
        {"\x1b[2~", ext(0x52)}, {"\x1b[3~", ext(0x53)}, {"\x1bOM", {0x0D}},
    });
}

// The first number or the final letter picks the key, and the modifier is ignored: in "5;5~" the
// first 5 is PgUp and the second is Ctrl.
TEST(KeyDecoder, ModifiedKeysAreTakenAsPlain) {
    check({
        {"\x1b[1;5A", ext(0x48)},
        {"\x1b[1;2D", ext(0x4B)},
        {"\x1b[1;3H", ext(0x47)},
        {"\x1b[5;5~", ext(0x49)},
        {"\x1b[3;2~", ext(0x53)},
        {"\x1b[1;2P", ext(0x3B)},
        {"\x1b[15;2~", ext(0x3F)},
        {"\x1b[24;5~", ext(0x86)},
        {"\x1b[3$", ext(0x53)},   // rxvt Shift+Delete
        {"\x1b[11^", ext(0x3B)},  // rxvt Ctrl+F1
        {"\x1b[5@", ext(0x49)},   // rxvt Ctrl+Shift+PgUp
        {"\x1bO2P", ext(0x3B)},   // old xterm Shift+F1
    });
}

// Neither numbering is continuous: 15 is F5 but 17 is F6, and the scan codes jump from 0x44 for
// F10 to 0x85 for F11.
TEST(KeyDecoder, FunctionKeysInEveryForm) {
    check({
        {"\x1bOP", ext(0x3B)},   {"\x1bOQ", ext(0x3C)},   {"\x1bOR", ext(0x3D)},
        {"\x1bOS", ext(0x3E)},   {"\x1b[15~", ext(0x3F)}, {"\x1b[17~", ext(0x40)},
        {"\x1b[18~", ext(0x41)}, {"\x1b[19~", ext(0x42)}, {"\x1b[20~", ext(0x43)},
        {"\x1b[21~", ext(0x44)}, {"\x1b[23~", ext(0x85)}, {"\x1b[24~", ext(0x86)},
        {"\x1b[[A", ext(0x3B)},  {"\x1b[[B", ext(0x3C)},  {"\x1b[[C", ext(0x3D)},   // Linux
        {"\x1b[[D", ext(0x3E)},  {"\x1b[[E", ext(0x3F)},                            // console
        {"\x1b[11~", ext(0x3B)}, {"\x1b[12~", ext(0x3C)}, {"\x1b[13~", ext(0x3D)},  // rxvt
        {"\x1b[14~", ext(0x3E)},
    });
}

// None of these may leave an Esc behind: Esc leaves screens.
TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
    // An unknown final byte still ends its sequence, so in "\x1b[Zq" the Z is swallowed and the q
    // counts as a key.
    check({
        {"\x1b[Z", {}},
        {"\x1b[99~", {}},
        {"\x1b[<0;10;20M", {}},
        {"\x1b[?1;2c", {}},
        {"\x1b[24;80R", {}},
        {"\x1b[1;5;3A", {}},
        {"\x1bx", {}},
        {"\x1b\r", {}},
        {"\x1b[", {}},
        {"\x1b[1;5", {}},
        {"\x1bO", {}},
        {"\x1b[[", {}},
        {"\x1b[[Z", {}},
        {"\x1b[>1;2~", {}},
        {"\x1bOz", {}},
        {"\x1b[0123456789;0123456789;0123456789A", {}},
        {"\x1b[Zq", {'q'}},
        {"\x1b[99~\x1b[A", ext(0x48)},
        {"\x1b[1\x1b[B", ext(0x50)},  // broken off by a new sequence
        {"\x1b[1\r", {0x0D}},         // broken off by a key
    });
}

TEST(KeyDecoder, BrokenUtf8ShowsNothing) {
    // A bad lead byte takes no valid neighbour with it: "\xc3x" still gives the x, and the é
    // before a cut-off character still gives 0x82.
    check({
        {"\xc3", {}},
        {"\xc0\xaf", {}},
        {"\xe0\x80\xaf", {}},  // overlong
        {"\xed\xa0\x80", {}},  // a surrogate
        {"\xc3x", {'x'}},
        {"\x80\xbf", {}},
        {"\xff", {}},
        {"\xc3\xa9\xc3", {0x82}},
    });
}

TEST(KeyDecoder, Latin1LocaleTakesSingleBytes) {
    EXPECT_EQ(decode("\xe9", true), Codes{0x82});
    // In Latin-1 the bytes 0x80 to 0x9F are control codes, so 0x9B has no character to give.
    EXPECT_EQ(decode("\x9b", true), Codes{});
    EXPECT_EQ(decode("\xe9"), Codes{});  // in UTF-8 an unfinished character
}

// A lone Esc is told from a sequence by the time until the next byte.
TEST(KeyDecoder, EscWaitDecides) {
    struct Timed {
        // Times are absolute, counted from one common start, not gaps between bytes.
        std::int64_t ms;
        char byte;
    };
    struct TimedCase {
        int delay;
        std::vector<Timed> bytes;
        Codes codes;
    };
    // The wait starts anew with each byte and includes its last millisecond: with a delay of 40,
    // bytes at 0, 40 and 80 still form cursor up, but a gap of 41 makes Esc a key of its own. If
    // the wait runs out after "\x1b[", that half is dropped and the late A is a plain key. A delay
    // of 0 joins only bytes of the same millisecond.
    for (const auto& [delay, bytes, codes] : {
             TimedCase{40, {{0, '\x1b'}, {10, '['}, {20, 'A'}}, ext(0x48)},
             TimedCase{40, {{0, '\x1b'}, {40, '['}, {80, 'A'}}, ext(0x48)},
             TimedCase{40, {{0, '\x1b'}, {41, '['}, {42, 'A'}}, {0x1B, '[', 'A'}},
             TimedCase{40, {{0, '\x1b'}, {50, '\x1b'}, {60, 'O'}, {61, 'P'}}, {0x1B, 0, 0x3B}},
             TimedCase{40, {{0, '\x1b'}, {10, '['}, {100, 'A'}}, {'A'}},
             TimedCase{200, {{0, '\x1b'}, {150, 'O'}, {300, 'A'}}, ext(0x48)},
             TimedCase{0, {{5, '\x1b'}, {5, '['}, {5, 'B'}}, ext(0x50)},
             TimedCase{0, {{5, '\x1b'}, {6, '['}}, {0x1B, '['}},
         }) {
        host::KeyDecoder decoder(delay);
        Codes got;
        // No expire() is called between the bytes, so feed() itself must settle an overdue Esc
        // before it takes the new byte.
        for (const auto [ms, byte] : bytes) decoder.feed(static_cast<std::uint8_t>(byte), ms, got);
        decoder.expire(10'000, got);
        EXPECT_EQ(got, codes) << "delay " << delay;
    }
}

TEST(KeyDecoder, DeadlineOnlyWhileAKeyIsHalfReceived) {
    host::KeyDecoder decoder(40);
    Codes codes;
    EXPECT_FALSE(decoder.deadline());
    decoder.feed(0x1B, 100, codes);
    // The deadline is the byte's time plus the delay, 100 + 40.
    EXPECT_EQ(decoder.deadline(), 140);
    // The deadline itself still belongs to the wait; Esc is delivered only at 141.
    decoder.expire(140, codes);
    EXPECT_TRUE(codes.empty());
    decoder.expire(141, codes);
    EXPECT_EQ(codes, Codes{0x1B});
    EXPECT_FALSE(decoder.deadline());
    // A plain key is complete at once, so it leaves no deadline behind.
    decoder.feed('a', 200, codes);
    EXPECT_FALSE(decoder.deadline());
}

TEST(KeyDecoder, EscdelayFromTheEnvironment) {
    struct DelayCase {
        const char* text;
        int ms;
    };
    // Null stands for an unset variable. Only a whole, non-negative number that fits is taken, and
    // 0 is a valid one; "25ms", "-5" and a number too large for an int fall back to 40.
    for (const auto [text, ms] :
         {DelayCase{nullptr, 40}, DelayCase{"", 40}, DelayCase{"100", 100}, DelayCase{"0", 0},
          DelayCase{"25ms", 40}, DelayCase{"-5", 40}, DelayCase{"99999999999", 40}}) {
        EXPECT_EQ(host::escape_delay_from(text), ms) << (text ? text : "(unset)");
    }
}

}  // namespace
