// The key decoder on any bytes at any times: whatever comes, only whole keys come out, and once
// the wait for the rest of a sequence is over nothing is left half received. And on any run of
// the keys terminals send, each arriving within the escape delay, exactly those keys come out.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/paste.h"
#include "host/terminal/key_decoder.h"

namespace {

// The scan codes of the keys the decoder knows; an extended key is a 0 and one of these.
bool known_scan_code(std::uint8_t code) {
    return (code >= 0x3B && code <= 0x44) || code == 0x85 || code == 0x86 ||
           (code >= 0x47 && code <= 0x49) || code == 0x4B || code == 0x4D ||
           (code >= 0x4F && code <= 0x53) || code == 0x81 ||  // 0x81: Alt+0
           code == 0x0E ||                                    // Alt+Backspace
           code == 0xFD ||                                    // a paste
           code == 0xFE;                                      // the mouse
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "key decoder: %s\n", what);
    std::abort();
}

// Codes appended by one call of the decoder must be whole keys.
void expect_whole_keys(const std::vector<std::uint8_t>& codes, std::size_t from) {
    for (std::size_t i = from; i < codes.size(); ++i) {
        if (codes[i] != 0) continue;
        if (i + 1 == codes.size()) fail("an extended key's 0 without its scan code");
        if (!known_scan_code(codes[++i])) fail("an extended key with an unknown scan code");
    }
}

// What terminals send for a key, and the console codes it stands for.
struct KeyForm {
    std::string_view bytes;
    std::vector<std::uint8_t> codes;
};

const std::vector<KeyForm>& key_forms() {
    static const std::vector<KeyForm> forms = {
        {"\r", {0x0D}},
        {"\n", {0x0D}},
        {"\x7f", {0x08}},
        {"\b", {0x08}},
        {"\t", {0x09}},
        {"a", {'a'}},
        {"Z", {'Z'}},
        {"~", {'~'}},
        {"[", {'['}},
        {"\x01", {0x01}},
        {"\x1a", {0x1A}},
        {"\xc3\xa9", {0x82}},      // é
        {"\xe2\x94\x80", {0xC4}},  // ─
        {"\x1b[A", {0, 0x48}},
        {"\x1bOA", {0, 0x48}},
        {"\x1b[B", {0, 0x50}},
        {"\x1bOB", {0, 0x50}},
        {"\x1b[C", {0, 0x4D}},
        {"\x1bOC", {0, 0x4D}},
        {"\x1b[D", {0, 0x4B}},
        {"\x1bOD", {0, 0x4B}},
        {"\x1b[1;5A", {0, 0x48}},
        {"\x1b[1;2D", {0, 0x4B}},
        {"\x1b[H", {0, 0x47}},
        {"\x1bOH", {0, 0x47}},
        {"\x1b[1~", {0, 0x47}},
        {"\x1b[7~", {0, 0x47}},
        {"\x1b[F", {0, 0x4F}},
        {"\x1bOF", {0, 0x4F}},
        {"\x1b[4~", {0, 0x4F}},
        {"\x1b[8~", {0, 0x4F}},
        {"\x1b[2~", {0, 0x52}},
        {"\x1b[3~", {0, 0x53}},
        {"\x1b[5~", {0, 0x49}},
        {"\x1b[6~", {0, 0x51}},
        {"\x1bOP", {0, 0x3B}},
        {"\x1bOQ", {0, 0x3C}},
        {"\x1bOR", {0, 0x3D}},
        {"\x1bOS", {0, 0x3E}},
        {"\x1b[[A", {0, 0x3B}},
        {"\x1b[[E", {0, 0x3F}},
        {"\x1b[11~", {0, 0x3B}},
        {"\x1b[15~", {0, 0x3F}},
        {"\x1b[20~", {0, 0x43}},
        {"\x1b[21~", {0, 0x44}},
        {"\x1b[23~", {0, 0x85}},
        {"\x1b[24~", {0, 0x86}},
        {"\x1b"
         "0",
         {0, 0x81}},
        {"\x13", {0x13}},         // Alt+0, Ctrl+S
        {"\x1b\x7f", {0, 0x0E}},  // Alt+Backspace
        // What terminals send of their own: answers are swallowed, the mouse is a key.
        {"\x1b[?1;2c", {}},
        {"\x1b[?62;22;52c", {}},
        {"\x1b[<0;300;20M", {0, 0xFE}},
        {"\x1b[<65;1;2M", {0, 0xFE}},
        {"\x1b[<0;3;4m", {}},
        {"\x1b[<35;3;4M", {}},
        // A paste is one key, whatever it holds.
        {"\x1b[200~ab\r\t\x1b[A\x1b[201~", {0, 0xFD}},
        {"\x1b[200~\x1b[20\x1b\x1b[201~", {0, 0xFD}},
    };
    return forms;
}

// The kitty keyboard protocol's forms, sent only while it is on.
const std::vector<KeyForm>& kitty_forms() {
    static const std::vector<KeyForm> forms = [] {
        std::vector<KeyForm> all = key_forms();
        all.insert(all.end(), {
                                  {"\x1b[27u", {0x1B}},
                                  {"\x1b[P", {0, 0x3B}},
                                  {"\x1b[S", {0, 0x3E}},
                                  {"\x1b[115;5u", {0x13}},
                                  {"\x1b[99;5u", {0x03}},
                                  {"\x1b[48;3u", {0, 0x81}},
                                  {"\x1b[127;3u", {0, 0x0E}},
                                  {"\x1b[9;2u", {0x09}},
                                  {"\x1b[57414u", {0x0D}},
                                  {"\x1b[57419;129u", {0, 0x48}},
                              });
        return all;
    }();
    return forms;
}

// Keys chosen by the input, each byte of them `gap` ms after the last (below the escape
// delay); now and then a lone Esc, after which the wait runs out with nothing read.
void expect_keys_as_sent(const std::uint8_t* data, std::size_t size, bool kitty) {
    const std::vector<KeyForm>& forms = kitty ? kitty_forms() : key_forms();
    host::KeyDecoder decoder;
    decoder.use_kitty_keys(kitty);
    std::vector<std::uint8_t> codes, want;
    std::int64_t now = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t choice = data[i] % (forms.size() + 1);
        const std::int64_t gap = data[i] >> 7 ? 0 : 20;
        if (choice == forms.size()) {
            now += gap;
            decoder.feed(0x1B, now, codes);
            const auto due = decoder.deadline();
            if (!due) fail("a lone Esc came out before its wait");
            now = *due + 1;
            decoder.expire(now, codes);
            want.push_back(0x1B);
            continue;
        }
        const KeyForm& form = forms[choice];
        for (const char byte : form.bytes) {
            now += gap;
            decoder.feed(static_cast<std::uint8_t>(byte), now, codes);
        }
        want.insert(want.end(), form.codes.begin(), form.codes.end());
    }
    if (const auto due = decoder.deadline()) decoder.expire(*due + 1, codes);
    if (codes != want) fail("the keys sent are not the keys that came out");
}

// Each key_paste comes with its text.
void expect_a_text_for_each_paste_key(host::KeyDecoder& decoder,
                                      const std::vector<std::uint8_t>& codes, std::size_t from) {
    std::size_t paste_keys = 0;
    for (std::size_t i = from; i + 1 < codes.size(); ++i) {
        if (codes[i] == 0) paste_keys += codes[++i] == 0xFD ? 1 : 0;
    }
    for (const std::string& text : decoder.take_pastes()) {
        if (text.size() > host::paste_limit) fail("a paste longer than its limit");
        if (paste_keys-- == 0) fail("a paste's text without its key");
    }
    if (paste_keys != 0) fail("a paste key without its text");
}

// Each key_mouse comes with one report.
void expect_a_report_for_each_mouse_key(host::KeyDecoder& decoder,
                                        const std::vector<std::uint8_t>& codes, std::size_t from) {
    std::size_t mouse_keys = 0;
    for (std::size_t i = from; i + 1 < codes.size(); ++i) {
        if (codes[i] == 0) mouse_keys += codes[++i] == 0xFE ? 1 : 0;
    }
    if (decoder.take_mouse_reports().size() != mouse_keys) fail("a mouse key without its report");
}

}  // namespace

// The input is pairs: a time byte (low 6 bits: milliseconds since the last byte; bit 7: the
// wait ran out before this byte came) and the byte itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // As a user's run has it: asking the terminal after a read that ends inside a key (here
    // after every byte), and with the kitty keyboard protocol's forms once it reports it.
    for (const bool asking : {false, true}) {
        host::KeyDecoder decoder(host::default_escape_delay_ms, host::InputCharset::utf8, asking);
        std::vector<std::uint8_t> codes;
        std::int64_t now = 0;
        for (std::size_t i = 0; i + 1 < size; i += 2) {
            now += data[i] & 0x3F;
            if ((data[i] & 0x80) != 0) {
                if (const auto due = decoder.deadline()) {
                    const std::size_t before = codes.size();
                    decoder.expire(*due + 1, codes);
                    expect_whole_keys(codes, before);
                    expect_a_report_for_each_mouse_key(decoder, codes, before);
                    expect_a_text_for_each_paste_key(decoder, codes, before);
                    if (decoder.deadline()) fail("still waiting after the deadline passed");
                    now = std::max(now, *due + 1);
                }
            }
            const std::size_t before = codes.size();
            decoder.feed(data[i + 1], now, codes);
            expect_whole_keys(codes, before);
            expect_a_report_for_each_mouse_key(decoder, codes, before);
            expect_a_text_for_each_paste_key(decoder, codes, before);
            if (decoder.wants_query()) decoder.query_sent(now);
            if (const auto due = decoder.deadline(); due && *due < now) {
                fail("a deadline before the byte that set it");
            }
        }
        const std::size_t before = codes.size();
        decoder.expire(now + 1'000'000, codes);
        expect_whole_keys(codes, before);
        expect_a_text_for_each_paste_key(decoder, codes, before);
        if (decoder.deadline()) fail("a key left half received after every wait ran out");
    }
    expect_keys_as_sent(data, size, false);
    expect_keys_as_sent(data, size, true);
    return 0;
}
