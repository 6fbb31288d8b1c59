// The key decoder: terminal byte sequences in, console codes out.
#include "host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/keys.h"
#include "host/paste.h"
#include "support/locales.h"

namespace {

using Codes = std::vector<std::uint8_t>;
using host::InputCharset;
using host::Key;

// Feeds all the bytes at once, then lets the Esc wait run out.
Codes decode(const std::string& bytes, InputCharset charset = InputCharset::utf8) {
    host::KeyDecoder decoder(40, charset);
    Codes codes;
    for (const char c : bytes) decoder.feed(static_cast<std::uint8_t>(c), 0, codes);
    decoder.expire(1000, codes);
    return codes;
}

Codes ext(std::uint8_t scan) {
    return {0, scan};
}

struct Case {
    const char* bytes;
    Codes codes;
};

void check(const std::vector<Case>& cases) {
    for (const auto& [bytes, codes] : cases) {
        EXPECT_EQ(decode(bytes), codes) << "bytes: " << testing::PrintToString(std::string(bytes));
    }
}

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

// The SCO console's keys (the ansi entry), and where its forms meet other terminals' ones.
TEST(KeyDecoder, ScoConsoleKeys) {
    check({
        {"\x1b[H", ext(0x47)},
        {"\x1b[F", ext(0x4F)},
        {"\x1b[I", ext(0x49)},
        {"\x1b[G", ext(0x51)},
        {"\x1b[L", ext(0x52)},
        {"\x1b[M", ext(0x3B)},
        {"\x1b[N", ext(0x3C)},
        {"\x1b[O", ext(0x3D)},
        {"\x1b[P", ext(0x3E)},
        {"\x1b[Q", ext(0x3F)},
        {"\x1b[R", ext(0x40)},
        {"\x1b[S", ext(0x41)},
        {"\x1b[T", ext(0x42)},
        {"\x1b[U", ext(0x43)},
        {"\x1b[V", ext(0x44)},
        {"\x1b[W", ext(0x85)},
        {"\x1b[X", ext(0x86)},
        // xterm's F1 to F4 with a modifier stay F1 to F4; SCO's have none
        {"\x1b[1P", ext(0x3B)},
        {"\x1b[1;2Q", ext(0x3C)},
        {"\x1b[1;5S", ext(0x3E)},
        {"\x1b[1;2I", {}},
        {"\x1b[1V", {}},
    });
}

TEST(KeyDecoder, Vt100KeypadFunctionKeys) {
    check({
        {"\x1bOt", ext(0x3F)},
        {"\x1bOu", ext(0x40)},
        {"\x1bOv", ext(0x41)},
        {"\x1bOl", ext(0x42)},
        {"\x1bOw", ext(0x43)},
        {"\x1bOx", ext(0x44)},
    });
}

// None of these may leave an Esc behind: Esc leaves screens.
TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
    check({
        {"\x1b[Z", {}},
        {"\x1b[99~", {}},
        {"\x1b[<0;10;20m", {}},  // a mouse button's release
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
        {"\x1bO;P", {}},
        {"\x1bO1;2P", {}},
        {"\x1bO?x", {}},
        {"\x1bO;Pq", {'q'}},
        {"\x1b[4294967298~", {}},  // 2 past 2^32: it must not wrap round to Insert
        {"\x1b[4294967298;5A", {}},
        {"\x1b[1;4294967301A", {}},
        {"\x1b[000002~", {}},  // longer than any key's number
        {"\x1b[99999~", {}},
        {"\x1b[;5A", {}},
        {"\x1b[1;A", {}},
        {"\x1b[2;~", {}},
        {"\x1b[2:5~", {}},
        {"\x1b[1;2$", {}},
        {"\x1b[?1;2$y", {}},  // a mode report: '$' ends rxvt's keys only
        {"\x1b[E", {}},       // the keypad's 5 on xterm
        {"\x1b[2P", {}},
        {"\x1bOy", {}},  // the VT100's F0
        {"\x1b"
         "1",
         {}},  // Alt with another digit
    });
}

TEST(KeyDecoder, NumbersKeepTheirValueWhateverTheirLength) {
    check({
        {"\x1b[02~", ext(0x52)},
        {"\x1b[00024~", ext(0x86)},
        {"\x1b[1;00005A", ext(0x48)},
        {"\x1b[01;5P", ext(0x3B)},
        {"\x1bO00002P", ext(0x3B)},
    });
}

// Alt+0 is its own key: the sheet saves with it, where F10 is taken by the terminal.
TEST(KeyDecoder, AltZeroIsAKeyOfItsOwn) {
    check({
        {"\x1b"
         "0",
         ext(0x81)},
        {"\x1b\x1b"
         "0",
         {0x1B, 0, 0x81}},
        {"\x1b"
         "00",
         {0, 0x81, '0'}},
        {"0", {'0'}},
    });
}

// A bracketed paste is one key_paste whatever it holds, its text kept as it came: keys' bytes,
// line breaks, a false start of the end marker. The key after it is a key again.
TEST(KeyDecoder, APasteIsOneKeyWithItsText) {
    struct PasteCase {
        std::string bytes;
        Codes codes;
        std::vector<std::string> texts;
    };
    const std::string start = "\x1b[200~", end = "\x1b[201~";
    for (const auto& [bytes, codes, texts] : {
             PasteCase{start + "hello" + end, ext(0xFD), {"hello"}},
             PasteCase{start + end, ext(0xFD), {""}},
             PasteCase{start + "Q\r\n\tx" + end, ext(0xFD), {"Q\r\n\tx"}},
             PasteCase{start + "a\x1b[Ab\x1b\x1b" + end, ext(0xFD), {"a\x1b[Ab\x1b\x1b"}},
             PasteCase{start + "x\x1b[20y\x1b[201z" + end, ext(0xFD), {"x\x1b[20y\x1b[201z"}},
             PasteCase{start + "\xc3\xa9\xe2\x82\xac" + end, ext(0xFD), {"\xc3\xa9\xe2\x82\xac"}},
             PasteCase{"a" + start + "b" + end + "\x1b[A" + start + "c" + end,
                       {'a', 0, 0xFD, 0, 0x48, 0, 0xFD},
                       {"b", "c"}},
             PasteCase{"\x1b[200;5~x", {'x'}, {}},  // not the paste's start: no key
             PasteCase{end + "x", {'x'}, {}},       // an end without a start is dropped
         }) {
        host::KeyDecoder decoder(40, InputCharset::utf8);
        Codes got;
        for (const char c : bytes) decoder.feed(static_cast<std::uint8_t>(c), 0, got);
        decoder.expire(1000, got);
        EXPECT_EQ(got, codes) << testing::PrintToString(bytes);
        EXPECT_EQ(decoder.take_pastes(), texts) << testing::PrintToString(bytes);
    }
}

// A paste past the limit keeps its first bytes; one whose end never comes ends when nothing
// more has come for the terminal's patience, as what came. Meanwhile the terminal is not asked.
TEST(KeyDecoder, ALongPasteIsCutAndALostEndEndsIt) {
    host::KeyDecoder decoder(40, InputCharset::utf8, true);
    Codes got;
    const std::string text(host::paste_limit + 100, 'x');
    for (const char c : "\x1b[200~" + text + "\x1b[201~") {
        decoder.feed(static_cast<std::uint8_t>(c), 0, got);
    }
    EXPECT_EQ(got, ext(0xFD));
    const auto pastes = decoder.take_pastes();
    ASSERT_EQ(pastes.size(), 1u);
    EXPECT_EQ(pastes[0], text.substr(0, host::paste_limit));

    got.clear();
    for (const char c : std::string("\x1b[200~abc"))
        decoder.feed(static_cast<std::uint8_t>(c), 0, got);
    EXPECT_FALSE(decoder.wants_query());
    decoder.expire(1000, got);  // a slow paste goes on
    EXPECT_EQ(got, Codes{});
    decoder.feed('d', 1500, got);
    decoder.expire(1500 + host::answer_patience_ms + 1, got);
    EXPECT_EQ(got, ext(0xFD));
    EXPECT_EQ(decoder.take_pastes(), std::vector<std::string>{"abcd"});
}

// Alt+Backspace undoes on the sheet: ESC with either of the terminals' backspace bytes.
TEST(KeyDecoder, AltBackspaceIsAKeyOfItsOwn) {
    check({
        {"\x1b\x7f", ext(0x0E)},
        {"\x1b\x08", ext(0x0E)},
        {"\x1b\x1b\x7f", {0x1B, 0, 0x0E}},
        {"\x7f", {0x08}},
    });
}

TEST(KeyDecoder, BrokenUtf8ShowsNothing) {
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

// In an 8-bit locale each byte is a character of the locale's set, given as its CP437 code
// where CP437 has it. Latin-1 and Latin-9 differ at 0xA4, 0xBC and 0xBD: ¤ ¼ ½ against € Œ œ.
TEST(KeyDecoder, EightBitLocalesTakeSingleBytesInTheirOwnSet) {
    struct LocaleCase {
        const char* bytes;
        Codes latin1, latin9;
    };
    const std::vector<LocaleCase> cases = {
        {"\xe9", {0x82}, {0x82}},  // é
        {"\xc9t\xe9", {0x90, 't', 0x82}, {0x90, 't', 0x82}},
        {"\xa0", {0xFF}, {0xFF}},  // no-break space
        {"\xbc", {0xAC}, {}},
        {"\xbd", {0xAB}, {}},
        {"\xa4", {}, {}},  // ¤ and € are not in CP437
        {"\x9b", {}, {}},  // a C1 control
        {"\xe9\x1b[A", {0x82, 0, 0x48}, {0x82, 0, 0x48}},
        {"\x1b[\xe9", {0x82}, {0x82}},  // a sequence broken off by a character
        {"\xdf\r", {0xE1, 0x0D}, {0xE1, 0x0D}},
    };
    for (const auto& [charmap, latin9] : {std::pair{"ISO-8859-1", false}, {"ISO-8859-15", true}}) {
        const test::ScopedLocale locale(charmap);
        if (!locale.ok()) {
            std::printf("[  SKIPPED ] %s: %s\n", charmap, locale.problem().c_str());
            continue;
        }
        for (const auto& c : cases) {
            EXPECT_EQ(decode(c.bytes, InputCharset::locale), latin9 ? c.latin9 : c.latin1)
                << charmap << ": " << testing::PrintToString(std::string(c.bytes));
        }
    }
    EXPECT_EQ(decode("\xe9"), Codes{});  // in UTF-8 an unfinished character
}

// KOI8-R has graphics where the ISO 8859 sets have C1 controls: its ° (0x9C) is typed as °.
TEST(KeyDecoder, KoiEightTakesItsBytesFrom0x80On) {
    const test::ScopedLocale locale("KOI8-R");
    if (!locale.ok()) GTEST_SKIP() << locale.problem();
    EXPECT_EQ(decode("\x9c", InputCharset::locale), Codes{0xF8});
    EXPECT_EQ(decode("\x80\x8d", InputCharset::locale), (Codes{0xC4, 0xDB}));
}

// A lone Esc is told from a sequence by the time until the next byte.
TEST(KeyDecoder, EscWaitDecides) {
    struct Timed {
        std::int64_t ms;
        char byte;
    };
    struct TimedCase {
        int delay;
        std::vector<Timed> bytes;
        Codes codes;
    };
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
        host::KeyDecoder decoder(delay, InputCharset::utf8);
        Codes got;
        for (const auto [ms, byte] : bytes) decoder.feed(static_cast<std::uint8_t>(byte), ms, got);
        decoder.expire(10'000, got);
        EXPECT_EQ(got, codes) << "delay " << delay;
    }
}

// The terminal's answer to the device attributes query tells a lone Esc at once: it comes
// after whatever rest of a key was on its way. Each step is bytes arriving at a time; after
// each the decoder is asked whether to send a query, as the backend does after a read, and
// `at_once` is what has come out by then. `later` is what the end of every wait adds.
TEST(KeyDecoder, TheDeviceAttributesAnswerTellsALoneEsc) {
    struct Step {
        std::int64_t ms;
        std::string bytes;
    };
    struct AnswerCase {
        const char* what;
        std::vector<Step> steps;
        Codes at_once;
        Codes later;
        bool still_asking;
    };
    const std::string answer = "\x1b[?62;22;52c";
    const std::string tmux_answer = "\x1b[?1;2c";
    for (const auto& [what, steps, at_once, later, still_asking] : {
             AnswerCase{"alone", {{0, answer}}, {}, {}, true},
             AnswerCase{
                 "lone Esc, then the answer", {{0, "\x1b"}, {1, tmux_answer}}, {0x1B}, {}, true},
             AnswerCase{"lone Esc, the answer split after its ESC and after its '?'",
                        {{0, "\x1b"}, {1, "\x1b"}, {300, "[?"}, {900, "62c"}},
                        {0x1B},
                        {},
                        true},
             AnswerCase{"a key whose rest comes slowly, then the answer",
                        {{0, "\x1b"}, {60, "["}, {120, "C"}, {121, answer}},
                        ext(0x4D),
                        {},
                        true},
             AnswerCase{"a key split after its '[', then the answer",
                        {{0, "\x1b[1;5"}, {500, "A"}, {501, answer}},
                        ext(0x48),
                        {},
                        true},
             AnswerCase{"a half UTF-8 character, its rest, then the answer",
                        {{0, "\xc3"}, {90, "\xa9"}, {91, answer}},
                        {0x82},
                        {},
                        true},
             AnswerCase{"a key, then the answer",
                        {{0, "\x1b[A" + answer + "x"}},
                        {0, 0x48, 'x'},
                        {},
                        true},
             AnswerCase{"the answer between keys",
                        {{0, "a"}, {1, answer}, {2, "\x1bOP"}},
                        {'a', 0, 0x3B},
                        {},
                        true},
             AnswerCase{"Esc twice before the answer",
                        {{0, "\x1b"}, {1, "\x1b"}, {2, answer}},
                        {0x1B, 0x1B},
                        {},
                        true},
             AnswerCase{"Esc, then Esc and the answer in one read",
                        {{0, "\x1b"}, {1, "\x1b" + answer}},
                        {0x1B, 0x1B},
                        {},
                        true},
         }) {
        SCOPED_TRACE(what);
        host::KeyDecoder decoder(40, InputCharset::utf8, true);
        Codes codes;
        // the run's first query, at start, already answered
        decoder.query_sent(0);
        for (const char c : tmux_answer) decoder.feed(static_cast<std::uint8_t>(c), 0, codes);
        for (const auto& [ms, bytes] : steps) {
            for (const char c : bytes) decoder.feed(static_cast<std::uint8_t>(c), ms, codes);
            if (decoder.wants_query()) decoder.query_sent(ms);
        }
        EXPECT_EQ(codes, at_once);
        EXPECT_EQ(decoder.queries_pending(), 0);
        codes.clear();
        decoder.expire(100'000, codes);
        EXPECT_EQ(codes, later);
        EXPECT_EQ(decoder.asking(), still_asking);
    }
}

// A terminal that never answers: once a query has gone unanswered for the patience, the wait
// alone decides; an answer that comes after all is swallowed and turns asking on again.
TEST(KeyDecoder, AnUnansweredQueryLeavesTheWaitToDecide) {
    host::KeyDecoder decoder(40, InputCharset::utf8, true);
    Codes codes;
    decoder.feed(0x1B, 100, codes);
    ASSERT_TRUE(decoder.wants_query());
    decoder.query_sent(100);
    EXPECT_EQ(decoder.deadline(), 100 + host::answer_patience_ms);
    decoder.expire(100 + host::answer_patience_ms + 1, codes);
    EXPECT_EQ(codes, Codes{0x1B});
    EXPECT_FALSE(decoder.asking());
    decoder.feed(0x1B, 5000, codes);
    EXPECT_FALSE(decoder.wants_query());
    EXPECT_EQ(decoder.deadline(), 5040);
    decoder.expire(5041, codes);
    EXPECT_EQ(codes, (Codes{0x1B, 0x1B}));
    // the late answer, split
    for (const char c : std::string("\x1b[?6")) {
        decoder.feed(static_cast<std::uint8_t>(c), 6000, codes);
    }
    for (const char c : std::string("2c")) decoder.feed(static_cast<std::uint8_t>(c), 6020, codes);
    EXPECT_EQ(codes, (Codes{0x1B, 0x1B}));
    EXPECT_TRUE(decoder.asking());
    EXPECT_EQ(decoder.queries_pending(), 0);

    // The query at start, never answered, sets a deadline of its own while no key is typed.
    host::KeyDecoder at_start(40, InputCharset::utf8, true);
    at_start.query_sent(0);
    EXPECT_EQ(at_start.deadline(), host::answer_patience_ms);
    at_start.expire(host::answer_patience_ms + 1, codes);
    EXPECT_FALSE(at_start.asking());
    EXPECT_FALSE(at_start.deadline());
    EXPECT_EQ(codes, (Codes{0x1B, 0x1B}));

    // The patience runs out while a key is half received: the key is read by the wait, and
    // no deadline is left behind in the past.
    host::KeyDecoder overdue(40, InputCharset::utf8, true);
    Codes keys;
    overdue.query_sent(0);
    overdue.feed(0x1B, host::answer_patience_ms - 10, keys);
    overdue.feed('O', host::answer_patience_ms + 20, keys);
    EXPECT_FALSE(overdue.asking());
    EXPECT_EQ(overdue.deadline(), host::answer_patience_ms + 60);
    overdue.feed('A', host::answer_patience_ms + 30, keys);
    EXPECT_EQ(keys, ext(0x48));
    EXPECT_FALSE(overdue.deadline());

    // Asking was not wanted: never asks, whatever comes.
    host::KeyDecoder quiet(40, InputCharset::utf8, false);
    quiet.feed(0x1B, 0, codes);
    EXPECT_FALSE(quiet.wants_query());
}

// While the answer is awaited an ESC waits, but a key that no answer begins with, longer after
// it than a key's bytes come, shows it was an Esc: both come, as the wait would have had them.
TEST(KeyDecoder, AKeyLongAfterAnEscAwaitingTheAnswerIsAKeyOfItsOwn) {
    for (const auto& [gap, codes] : {std::pair{200, Codes{0x1B, 'x'}}, std::pair{20, Codes{}}}) {
        host::KeyDecoder decoder(40, InputCharset::utf8, true);
        Codes got;
        decoder.query_sent(0);  // the one at start, not answered yet
        decoder.feed(0x1B, 500, got);
        decoder.feed('x', 500 + gap, got);  // Alt+x when it comes with the ESC
        EXPECT_EQ(got, codes) << gap;
    }
}

// The same at the wait's edge, for several waits: a byte just within it makes one key with the
// ESC (Alt and a key, which has none, or Alt+0), one just past it comes after an Esc.
TEST(KeyDecoder, AnEscAwaitingTheAnswerEndsAtItsWait) {
    struct GapCase {
        int delay, gap;
        const char* rest;
        Codes codes;
    };
    for (const auto& [delay, gap, rest, codes] : {
             GapCase{40, 40, "x", {}},
             GapCase{40, 41, "x", {0x1B, 'x'}},
             GapCase{40, 40, "0", {0, 0x81}},
             GapCase{40, 41, "0", {0x1B, '0'}},
             GapCase{40, 41, "\r", {0x1B, 0x0D}},
             GapCase{100, 60, "x", {}},  // over ssh
             GapCase{100, 100, "x", {}},
             GapCase{100, 101, "x", {0x1B, 'x'}},
             GapCase{0, 0, "x", {}},
             GapCase{0, 1, "x", {0x1B, 'x'}},
             // an answer begins so, however late: the sequence goes on
             GapCase{40, 300, "[A", {0, 0x48}},
         }) {
        host::KeyDecoder decoder(delay, InputCharset::utf8, true);
        Codes got;
        decoder.query_sent(0);
        decoder.feed(0x1B, 500, got);
        for (const char c : std::string(rest)) {
            decoder.feed(static_cast<std::uint8_t>(c), 500 + gap, got);
        }
        EXPECT_EQ(got, codes) << "wait " << delay << " gap " << gap << " " << rest;
    }
}

// While an answer is awaited, a half-received key waits for it, not the timer: over a slow
// link the answer takes a round trip, and an Esc acts when it comes.
TEST(KeyDecoder, AnsweringTerminalsAreWaitedFor) {
    host::KeyDecoder decoder(40, InputCharset::utf8, true);
    Codes codes;
    decoder.query_sent(0);
    for (const char c : std::string("\x1b[?1;2c"))
        decoder.feed(static_cast<std::uint8_t>(c), 5, codes);
    decoder.feed(0x1B, 1000, codes);
    ASSERT_TRUE(decoder.wants_query());
    decoder.query_sent(1000);
    EXPECT_EQ(decoder.deadline(), 1000 + host::answer_patience_ms);
    decoder.expire(1500, codes);
    EXPECT_TRUE(codes.empty());
    decoder.feed(0x1B, 1700, codes);  // the answer, a round trip of 700 ms later
    EXPECT_EQ(codes, Codes{0x1B});
    for (const char c : std::string("[?1;2c"))
        decoder.feed(static_cast<std::uint8_t>(c), 1700, codes);
    EXPECT_FALSE(decoder.deadline());
    // An answer lost on the way: the patience runs out once, and the wait decides from then on.
    decoder.feed(0x1B, 5000, codes);
    decoder.query_sent(5000);
    decoder.expire(5000 + host::answer_patience_ms + 1, codes);
    EXPECT_EQ(codes, (Codes{0x1B, 0x1B}));
    EXPECT_FALSE(decoder.asking());
}

// The kitty keyboard protocol's forms, read only while it is on; off, the same bytes keep
// their old meaning (CSI P is the SCO console's F4) or are dropped whole.
TEST(KeyDecoder, KittyKeyboardProtocolForms) {
    struct KittyCase {
        const char* bytes;
        Codes on, off;
    };
    for (const auto& [bytes, on, off] : {
             KittyCase{"\x1b[27u", {0x1B}, {}},
             KittyCase{"\x1b[27;1u", {0x1B}, {}},
             KittyCase{"\x1b[P", ext(0x3B), ext(0x3E)},  // F1; the SCO console's F4
             KittyCase{"\x1b[Q", ext(0x3C), ext(0x3F)},
             KittyCase{"\x1b[R", ext(0x3D), ext(0x40)},
             KittyCase{"\x1b[S", ext(0x3E), ext(0x41)},
             KittyCase{"\x1b[1;5P", ext(0x3B), ext(0x3B)},
             KittyCase{"\x1b[13~", ext(0x3D), ext(0x3D)},  // kitty's F3
             KittyCase{"\x1b[15~", ext(0x3F), ext(0x3F)},
             KittyCase{"\x1b[24~", ext(0x86), ext(0x86)},
             KittyCase{"\x1b[A", ext(0x48), ext(0x48)},
             KittyCase{"\x1b[115;5u", {0x13}, {}},    // Ctrl+S
             KittyCase{"\x1b[99;5u", {0x03}, {}},     // Ctrl+C
             KittyCase{"\x1b[122;5u", {0x1A}, {}},    // Ctrl+Z
             KittyCase{"\x1b[97;6u", {0x01}, {}},     // Ctrl+Shift+A
             KittyCase{"\x1b[48;3u", ext(0x81), {}},  // Alt+0
             KittyCase{"\x1b[49;3u", {}, {}},         // Alt+1: no key
             KittyCase{"\x1b[9;2u", {0x09}, {}},      // Shift+Tab, taken as Tab
             KittyCase{"\x1b[13;5u", {0x0D}, {}},     // Ctrl+Enter
             KittyCase{"\x1b[127;5u", {0x08}, {}},
             KittyCase{"\x1b[127;3u", ext(0x0E), {}},   // Alt+Backspace
             KittyCase{"\x1b[127;4u", {0x08}, {}},      // ... with Shift: the plain key
             KittyCase{"\x1b[57414u", {0x0D}, {}},      // the keypad's Enter
             KittyCase{"\x1b[57414;129u", {0x0D}, {}},  // ... with Num Lock on
             KittyCase{"\x1b[57419u", ext(0x48), {}},   // the keypad's arrows
             KittyCase{"\x1b[57420u", ext(0x50), {}},
             KittyCase{"\x1b[57417u", ext(0x4B), {}},
             KittyCase{"\x1b[57418u", ext(0x4D), {}},
             KittyCase{"\x1b[57421u", ext(0x49), {}},
             KittyCase{"\x1b[57426u", ext(0x53), {}},
             KittyCase{"\x1b[57399u", {'0'}, {}},
             KittyCase{"\x1b[57408u", {'9'}, {}},
             KittyCase{"\x1b[57413u", {'+'}, {}},
             KittyCase{"\x1b[57427u", {}, {}},    // the keypad's 5 without Num Lock
             KittyCase{"\x1b[233u", {0x82}, {}},  // é, as a code
             KittyCase{"\x1b[115;9u", {}, {}},    // Super+S
             KittyCase{"\x1b[1114111u", {}, {}},  // longer than any key's number
             KittyCase{"\x1b[;5u", {}, {}},
             KittyCase{"\x1b[?1u", {}, {}},  // the protocol's report: never a key
             KittyCase{"\x1b[115;5u\x1b[27u", {0x13, 0x1B}, {}},
         }) {
        for (const bool kitty : {true, false}) {
            host::KeyDecoder decoder(40, InputCharset::utf8);
            decoder.use_kitty_keys(kitty);
            Codes codes;
            for (const char c : std::string(bytes))
                decoder.feed(static_cast<std::uint8_t>(c), 0, codes);
            decoder.expire(1000, codes);
            EXPECT_EQ(codes, kitty ? on : off)
                << (kitty ? "on: " : "off: ") << testing::PrintToString(std::string(bytes));
        }
    }
}

// SGR mouse reports: a left press or a turn of the wheel is key_mouse with its report, in
// order with the keys; anything else a mouse sends is dropped whole.
TEST(KeyDecoder, MouseReports) {
    using host::MouseAction;
    using host::MouseReport;
    struct MouseCase {
        const char* bytes;
        Codes codes;
        std::vector<MouseReport> reports;
    };
    const Codes mouse = ext(0xFE);
    for (const auto& [bytes, codes, reports] : {
             MouseCase{"\x1b[<0;10;20M", mouse, {{MouseAction::click, 20, 10}}},
             MouseCase{"\x1b[<0;1;1M", mouse, {{MouseAction::click, 1, 1}}},
             MouseCase{"\x1b[<0;300;20M", mouse, {{MouseAction::click, 20, 300}}},  // past 223
             MouseCase{"\x1b[<0;2000;1000M", mouse, {{MouseAction::click, 1000, 2000}}},
             MouseCase{"\x1b[<64;5;6M", mouse, {{MouseAction::wheel_up, 6, 5}}},
             MouseCase{"\x1b[<65;5;6M", mouse, {{MouseAction::wheel_down, 6, 5}}},
             MouseCase{"\x1b[<4;3;4M", mouse, {{MouseAction::click, 4, 3}}},      // with Shift
             MouseCase{"\x1b[<16;3;4M", mouse, {{MouseAction::click, 4, 3}}},     // with Ctrl
             MouseCase{"\x1b[<80;3;4M", mouse, {{MouseAction::wheel_up, 4, 3}}},  // Ctrl+wheel
             MouseCase{"\x1b[<0;3;4m", {}, {}},                                   // release
             MouseCase{"\x1b[<1;3;4M", {}, {}},   // the middle button
             MouseCase{"\x1b[<2;3;4M", {}, {}},   // the right button
             MouseCase{"\x1b[<32;3;4M", {}, {}},  // motion with the left button held
             MouseCase{"\x1b[<35;3;4M", {}, {}},  // motion, no button
             MouseCase{"\x1b[<66;3;4M", {}, {}},  // the wheel to the side
             MouseCase{"\x1b[<0;3M", {}, {}},
             MouseCase{"\x1b[<0;3;4;5M", {}, {}},
             MouseCase{"\x1b[<0;;4M", {}, {}},
             MouseCase{"\x1b[<0;100000;4M", {}, {}},
             MouseCase{"\x1b[<0;3:1;4M", {}, {}},
             MouseCase{"\x1b[0;3;4M", {}, {}},  // no marker: not a report
             MouseCase{"a\x1b[<0;3;4M\x1b[<0;3;4mb\x1b[<65;1;2M\r",
                       {'a', 0, 0xFE, 'b', 0, 0xFE, 0x0D},
                       {{MouseAction::click, 4, 3}, {MouseAction::wheel_down, 2, 1}}},
         }) {
        host::KeyDecoder decoder(40, InputCharset::utf8);
        Codes got;
        for (const char c : std::string(bytes)) decoder.feed(static_cast<std::uint8_t>(c), 0, got);
        decoder.expire(1000, got);
        EXPECT_EQ(got, codes) << testing::PrintToString(std::string(bytes));
        EXPECT_EQ(decoder.take_mouse_reports(), reports)
            << testing::PrintToString(std::string(bytes));
        EXPECT_TRUE(decoder.take_mouse_reports().empty());
    }
}

// A report split across reads, its pieces far apart: while the terminal's answer is awaited
// it is still one report.
TEST(KeyDecoder, SplitMouseReports) {
    const std::string report = "\x1b[<0;120;7M";
    for (std::size_t split = 1; split < report.size(); ++split) {
        SCOPED_TRACE(split);
        host::KeyDecoder decoder(40, InputCharset::utf8, true);
        Codes codes;
        for (std::size_t i = 0; i < report.size(); ++i) {
            decoder.feed(static_cast<std::uint8_t>(report[i]), i < split ? 0 : 500, codes);
            if (i + 1 == split && decoder.wants_query()) decoder.query_sent(0);
        }
        for (const char c : std::string("\x1b[?1;2c")) {
            decoder.feed(static_cast<std::uint8_t>(c), 501, codes);
        }
        EXPECT_EQ(codes, ext(0xFE));
        EXPECT_EQ(decoder.take_mouse_reports(),
                  (std::vector<host::MouseReport>{{host::MouseAction::click, 7, 120}}));
    }
}

// The answer to the synchronized output query says whether big frames may be sent whole; it
// is never a key, and a key right after it is read as ever.
TEST(KeyDecoder, TheSynchronizedOutputReport) {
    struct SyncCase {
        const char* answer;
        bool synchronized;
    };
    for (const auto& [answer, synchronized] : {
             SyncCase{"\x1b[?2026;2$y", true},    // can be set, is reset
             SyncCase{"\x1b[?2026;1$y", true},    // set already
             SyncCase{"\x1b[?2026;0$y", false},   // not known
             SyncCase{"\x1b[?2026;4$y", false},   // permanently reset
             SyncCase{"\x1b[?2027;2$y", false},   // another mode
             SyncCase{"\x1b[?2026;2$1y", false},  // nothing may come after the $
             SyncCase{"", false},                 // no answer
         }) {
        host::KeyDecoder decoder(40, InputCharset::utf8, true);
        Codes codes;
        decoder.query_sent(0);
        for (const char c : std::string(answer) + "\x1b[?62;22cq") {
            decoder.feed(static_cast<std::uint8_t>(c), 1, codes);
        }
        EXPECT_EQ(decoder.synchronized_output(), synchronized) << testing::PrintToString(answer);
        EXPECT_EQ(codes, Codes{'q'}) << testing::PrintToString(answer);
        EXPECT_EQ(decoder.queries_pending(), 0);
    }
}

// The protocol's report comes once, for the backend to push the protocol.
TEST(KeyDecoder, TheKeyboardProtocolReportIsTakenOnce) {
    host::KeyDecoder decoder(40, InputCharset::utf8, true);
    Codes codes;
    decoder.query_sent(0);
    EXPECT_FALSE(decoder.take_keyboard_report());
    for (const char c : std::string("\x1b[?0u\x1b[?62;22c")) {
        decoder.feed(static_cast<std::uint8_t>(c), 1, codes);
    }
    EXPECT_TRUE(decoder.take_keyboard_report());
    EXPECT_FALSE(decoder.take_keyboard_report());
    EXPECT_EQ(decoder.queries_pending(), 0);
    EXPECT_TRUE(codes.empty());
}

TEST(KeyDecoder, DeadlineOnlyWhileAKeyIsHalfReceived) {
    host::KeyDecoder decoder(40, InputCharset::utf8);
    Codes codes;
    EXPECT_FALSE(decoder.deadline());
    decoder.feed(0x1B, 100, codes);
    EXPECT_EQ(decoder.deadline(), 140);
    decoder.expire(140, codes);
    EXPECT_TRUE(codes.empty());
    decoder.expire(141, codes);
    EXPECT_EQ(codes, Codes{0x1B});
    EXPECT_FALSE(decoder.deadline());
    decoder.feed('a', 200, codes);
    EXPECT_FALSE(decoder.deadline());
}

// 40 ms on a local terminal, 100 ms over ssh; ESCDELAY, when it is a number, wins.
TEST(KeyDecoder, EscdelayFromTheEnvironment) {
    struct DelayCase {
        const char *text, *ssh_connection, *ssh_tty;
        int ms;
    };
    const char* connection = "192.0.2.7 52314 192.0.2.1 22";
    for (const auto [text, ssh_connection, ssh_tty, ms] : {
             DelayCase{nullptr, nullptr, nullptr, 40},
             DelayCase{"", nullptr, nullptr, 40},
             DelayCase{"100", nullptr, nullptr, 100},
             DelayCase{"0", nullptr, nullptr, 0},
             DelayCase{"25ms", nullptr, nullptr, 40},
             DelayCase{"-5", nullptr, nullptr, 40},
             DelayCase{"99999999999", nullptr, nullptr, 40},
             DelayCase{nullptr, connection, nullptr, 100},
             DelayCase{nullptr, nullptr, "/dev/pts/3", 100},
             DelayCase{nullptr, connection, "/dev/pts/3", 100},
             DelayCase{nullptr, "", "", 40},
             DelayCase{"25", connection, "/dev/pts/3", 25},
             DelayCase{"0", nullptr, "/dev/pts/3", 0},
             DelayCase{"x", connection, nullptr, 100},
         }) {
        EXPECT_EQ(host::escape_delay_from(text, ssh_connection, ssh_tty), ms)
            << (text ? text : "(unset)") << " " << (ssh_connection ? ssh_connection : "(unset)")
            << " " << (ssh_tty ? ssh_tty : "(unset)");
    }
}

// The keys a terminfo entry's capabilities stand for, by their long names (infocmp -L).
const std::map<std::string, Key> terminfo_keys = {
    {"key_up", host::key_up},       {"key_down", host::key_down},  {"key_left", host::key_left},
    {"key_right", host::key_right}, {"key_home", host::key_home},  {"key_end", host::key_end},
    {"key_ppage", host::key_pgup},  {"key_npage", host::key_pgdn}, {"key_ic", host::key_insert},
    {"key_dc", host::key_delete},   {"key_f1", host::key_f1},      {"key_f2", host::key_f2},
    {"key_f3", host::key_f3},       {"key_f4", host::key_f4},      {"key_f5", host::key_f5},
    {"key_f6", host::key_f6},       {"key_f7", host::key_f7},      {"key_f8", host::key_f8},
    {"key_f9", host::key_f9},       {"key_f10", host::key_f10},    {"key_f11", host::key_f11},
    {"key_f12", host::key_f12},
};

Codes codes_of(Key key) {
    return key.extended ? Codes{0, key.code} : Codes{key.code};
}

// A terminfo string as infocmp writes it, in bytes: \E, ^X, \NNN and the escaped punctuation.
std::string terminfo_bytes(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '^' && i + 1 < text.size()) {
            bytes += static_cast<char>(text[++i] == '?' ? 0x7F : text[i] & 0x1F);
        } else if (c == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            if (next == 'E' || next == 'e') {
                bytes += '\x1b';
            } else if (next >= '0' && next <= '7') {
                int value = 0;
                for (int k = 0; k < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7';
                     ++k, ++i) {
                    value = value * 8 + (text[i] - '0');
                }
                --i;
                bytes += static_cast<char>(value);
            } else if (next == 's') {
                bytes += ' ';
            } else {
                bytes += next;  // \\ \^ \, \:
            }
        } else {
            bytes += c;
        }
    }
    return bytes;
}

// Each entry's key strings as the system's terminfo has them, fed to the decoder.
TEST(KeyDecoder, ReadsTheKeysOfEveryCommonTerminfoEntry) {
    if (std::system("infocmp -V >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "infocmp is not installed (Debian's ncurses-bin)";
    }
    int entries = 0;
    for (const char* terminal :
         {"xterm", "xterm-256color", "screen", "tmux", "linux", "rxvt", "vt100", "vt220", "ansi"}) {
        const std::string command = std::string("infocmp -1 -L ") + terminal + " 2>/dev/null";
        const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        ASSERT_NE(pipe, nullptr);
        std::string line;
        int keys = 0;
        for (int c; (c = std::fgetc(pipe.get())) != EOF;) {
            if (c != '\n') {
                line += static_cast<char>(c);
                continue;
            }
            // "\tkey_f10=\\EOx,"
            const auto start = line.find_first_not_of('\t');
            const auto equals = line.find('=');
            if (start != std::string::npos && equals != std::string::npos && line.ends_with(',')) {
                const auto found = terminfo_keys.find(line.substr(start, equals - start));
                if (found != terminfo_keys.end()) {
                    const std::string value = line.substr(equals + 1, line.size() - equals - 2);
                    EXPECT_EQ(decode(terminfo_bytes(value)), codes_of(found->second))
                        << terminal << " " << found->first << "=" << value;
                    ++keys;
                }
            }
            line.clear();
        }
        if (keys == 0) {
            std::printf("[  SKIPPED ] no terminfo entry for %s here\n", terminal);
        } else {
            ++entries;
        }
    }
    if (entries == 0) GTEST_SKIP() << "infocmp found none of the entries";
}

// The forms of those entries, and of the terminals' other modes, for systems without them.
TEST(KeyDecoder, FormsOfEachTerminal) {
    struct Form {
        const char* bytes;
        Key key;
    };
    using namespace host;
    for (const auto [bytes, key] : std::initializer_list<Form>{
             // xterm, xterm-256color, screen, tmux: application cursor keys, PF keys
             {"\x1bOA", key_up},
             {"\x1bOB", key_down},
             {"\x1bOD", key_left},
             {"\x1bOC", key_right},
             {"\x1bOH", key_home},
             {"\x1bOF", key_end},
             {"\x1b[1~", key_home},
             {"\x1b[4~", key_end},
             {"\x1b[5~", key_pgup},
             {"\x1b[6~", key_pgdn},
             {"\x1b[2~", key_insert},
             {"\x1b[3~", key_delete},
             {"\x1bOP", key_f1},
             {"\x1bOQ", key_f2},
             {"\x1bOR", key_f3},
             {"\x1bOS", key_f4},
             {"\x1b[15~", key_f5},
             {"\x1b[17~", key_f6},
             {"\x1b[18~", key_f7},
             {"\x1b[19~", key_f8},
             {"\x1b[20~", key_f9},
             {"\x1b[21~", key_f10},
             {"\x1b[23~", key_f11},
             {"\x1b[24~", key_f12},
             // linux, vt220, rxvt, ansi: normal cursor keys; linux's F1-F5
             {"\x1b[A", key_up},
             {"\x1b[B", key_down},
             {"\x1b[D", key_left},
             {"\x1b[C", key_right},
             {"\x1b[[A", key_f1},
             {"\x1b[[E", key_f5},
             // rxvt
             {"\x1b[7~", key_home},
             {"\x1b[8~", key_end},
             {"\x1b[11~", key_f1},
             {"\x1b[14~", key_f4},
             // vt100
             {"\x1bOt", key_f5},
             {"\x1bOx", key_f10},
             // ansi and the SCO console
             {"\x1b[H", key_home},
             {"\x1b[L", key_insert},
             {"\x1b[I", key_pgup},
             {"\x1b[G", key_pgdn},
             {"\x1b[F", key_end},
             {"\x1b[M", key_f1},
             {"\x1b[V", key_f10},
             {"\x1b[X", key_f12},
         }) {
        EXPECT_EQ(decode(bytes), codes_of(key)) << testing::PrintToString(std::string(bytes));
    }
}

// Every key the decoder may deliver after a 0: the scan codes of the console's key table.
bool is_scan_code(std::uint8_t code) {
    using namespace host;
    for (const Key key : {key_up,   key_down, key_left,   key_right,  key_pgup,  key_pgdn,
                          key_home, key_end,  key_insert, key_delete, key_f1,    key_f2,
                          key_f3,   key_f4,   key_f5,     key_f6,     key_f7,    key_f8,
                          key_f9,   key_f10,  key_f11,    key_f12,    key_alt_0, key_alt_backspace,
                          key_paste}) {
        if (key.code == code) return true;
    }
    return false;
}

// Whole keys only: a 0 is always followed by a scan code of the table.
testing::AssertionResult whole_keys(const Codes& codes) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] != 0) continue;
        if (i + 1 == codes.size() || !is_scan_code(codes[++i])) {
            return testing::AssertionFailure()
                   << "not whole keys: " << testing::PrintToString(codes);
        }
    }
    return testing::AssertionSuccess();
}

// Whatever the bytes and their timing, the decoder delivers whole keys, and a key sent after
// the junk is still that key. The seed is fixed, so a failure repeats.
TEST(KeyDecoder, AnyBytesGiveWholeKeysAndAKeyAfterThemIsRead) {
    struct Sent {
        std::string bytes;
        Codes codes;
        bool starts_with_esc;
    };
    const std::vector<Sent> keys = {
        {"\x1b[A", {0, 0x48}, true},
        {"\x1bOP", {0, 0x3B}, true},
        {"\x1b[21~", {0, 0x44}, true},
        {"\x1b[3;5~", {0, 0x53}, true},
        {"\x1b[[E", {0, 0x3F}, true},
        {"\x1b[G", {0, 0x51}, true},
        {"\x1bOx", {0, 0x44}, true},
        {"\x1b"
         "0",
         {0, 0x81},
         true},
        {"\x1b[1;2P", {0, 0x3B}, true},
        {"a", {'a'}, false},
        {"\r", {0x0D}, false},
        {"\xc3\xa9", {0x82}, false},
        {"\x7f", {0x08}, false},
    };
    // Junk drawn mostly from the bytes that steer the decoder.
    const std::string steering =
        "\x1b\x1b\x1b[[[OOO0123456789;;;~$^@?<:ABCDHFPGIMVtxl \r\x7f"
        "\x80\xbf\xc2\xc3\xe0\xe2\xed\xf0\xf4\xff";
    std::mt19937 random(20240607);
    for (int run = 0; run < 20000; ++run) {
        const int delay = static_cast<int>(random() % 3) * 40;  // 0, 40 or 80 ms
        host::KeyDecoder decoder(delay, InputCharset::utf8);
        std::int64_t ms = 0;
        Codes codes;
        const auto feed = [&](std::uint8_t byte) {
            Codes got;
            decoder.feed(byte, ms, got);
            ASSERT_TRUE(whole_keys(got)) << "run " << run;
            codes.insert(codes.end(), got.begin(), got.end());
        };
        std::string junk;
        const int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i) {
            const auto byte = random() % 4 == 0 ? static_cast<char>(random() % 256)
                                                : steering[random() % steering.size()];
            junk += byte;
            if (random() % 8 == 0) ms += static_cast<std::int64_t>(random() % 120);
            feed(static_cast<std::uint8_t>(byte));
            if (HasFatalFailure()) return;
        }
        const Sent& key = keys[random() % keys.size()];
        // A sequence breaks off whatever came before it; a plain key needs the wait over.
        const bool pause = !key.starts_with_esc || random() % 2 == 0;
        if (pause) {
            ms += delay + 1;
            Codes got;
            decoder.expire(ms, got);
            ASSERT_TRUE(whole_keys(got));
            codes.insert(codes.end(), got.begin(), got.end());
        }
        const std::size_t before = codes.size();
        for (const char byte : key.bytes) {
            feed(static_cast<std::uint8_t>(byte));
            if (HasFatalFailure()) return;
        }
        Codes after(codes.begin() + static_cast<std::ptrdiff_t>(before), codes.end());
        // The key's own Esc may set free an Esc that came alone just before it.
        if (!after.empty() && after.front() == 0x1B && after != key.codes)
            after.erase(after.begin());
        ASSERT_EQ(after, key.codes) << "run " << run << ", after " << testing::PrintToString(junk)
                                    << ": " << testing::PrintToString(key.bytes);
        ASSERT_FALSE(decoder.deadline()) << "run " << run;
    }
}

}  // namespace
