// The ANSI console driver on any bytes: the cursor stays on the screen, and a write split
// anywhere leaves the same screen and colour as the write in one piece, since the driver
// carries a half-read sequence and its colour from one write to the next.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/console.h"
#include "host/host_state.h"
#include "host/text_screen.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "console_write: %s\n", what);
    std::abort();
}

struct Outcome {
    host::TextScreen screen;
    std::uint8_t attribute;
};

Outcome write_in_pieces(std::string_view bytes, std::size_t cut) {
    host::reset_host();
    host::console_write(bytes.substr(0, cut));
    host::console_write(bytes.substr(cut));
    const host::Cursor& cursor = host::text_screen.cursor;
    if (cursor.row < 0 || cursor.row >= host::screen_rows || cursor.column < 0 ||
        cursor.column >= host::screen_columns) {
        fail("the cursor left the screen");
    }
    return {host::text_screen, host::console_attribute()};
}

}  // namespace

// The first byte picks where the write is cut; the rest is what is written.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
    const Outcome whole = write_in_pieces(bytes, bytes.size());
    const Outcome split = write_in_pieces(bytes, cut);
    if (!(whole.screen == split.screen)) fail("a split write left another screen");
    if (whole.attribute != split.attribute) fail("a split write left another colour");
    return 0;
}
