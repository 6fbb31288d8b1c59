// UTF-8 names to CP437 cells on any bytes: never more cells than bytes, printable ASCII as it
// stands, and every character CP437 has comes back as its own code.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/cp437.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "utf8_to_cp437: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string cells = host::utf8_to_cp437(bytes);
    if (cells.size() > bytes.size()) fail("more cells than bytes");

    bool ascii = true;
    for (const char c : bytes) ascii = ascii && c >= 0x20 && c < 0x7F;
    if (ascii && cells != bytes) fail("printable ASCII changed");

    // The same bytes taken as CP437 codes that can be typed (0x20 to 0xFF), written as UTF-8.
    std::string codes, utf8;
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x20) continue;
        codes += static_cast<char>(byte);
        host::append_utf8(utf8, host::cp437_to_unicode[byte]);
    }
    if (host::utf8_to_cp437(utf8) != codes) fail("a CP437 character did not come back as itself");
    return 0;
}
