// The key decoder on any bytes at any times: whatever comes, only whole keys come out, and once
// the wait for the rest of a sequence is over nothing is left half received.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/terminal/key_decoder.h"

namespace {

// The scan codes of the keys the decoder knows; an extended key is a 0 and one of these.
bool known_scan_code(std::uint8_t code) {
    return (code >= 0x3B && code <= 0x44) || code == 0x85 || code == 0x86 ||
           (code >= 0x47 && code <= 0x49) || code == 0x4B || code == 0x4D ||
           (code >= 0x4F && code <= 0x53);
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

}  // namespace

// The input is pairs: a time byte (low 6 bits: milliseconds since the last byte; bit 7: the
// wait ran out before this byte came) and the byte itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    host::KeyDecoder decoder;
    std::vector<std::uint8_t> codes;
    std::int64_t now = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        now += data[i] & 0x3F;
        if ((data[i] & 0x80) != 0) {
            if (const auto due = decoder.deadline()) {
                const std::size_t before = codes.size();
                decoder.expire(*due + 1, codes);
                expect_whole_keys(codes, before);
                if (decoder.deadline()) fail("still waiting after the deadline passed");
                now = std::max(now, *due + 1);
            }
        }
        const std::size_t before = codes.size();
        decoder.feed(data[i + 1], now, codes);
        expect_whole_keys(codes, before);
        if (const auto due = decoder.deadline(); due && *due < now) {
            fail("a deadline before the byte that set it");
        }
    }
    const std::size_t before = codes.size();
    decoder.expire(now + 1'000'000, codes);
    expect_whole_keys(codes, before);
    if (decoder.deadline()) fail("a key left half received after every wait ran out");
    return 0;
}
