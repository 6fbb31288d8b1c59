// The renderer against the terminal model on any run of screens: the bytes of each frame,
// applied to the terminal as the last frame left it, make it show the new screen, and nothing
// in them is a byte the terminal model does not expect.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "frame_check.h"
#include "host/terminal/renderer.h"
#include "support/terminal_model.h"

namespace {

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return next_ == size_; }
    std::uint8_t byte() { return next_ < size_ ? data_[next_++] : 0; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t next_ = 0;
};

constexpr host::ColourMode modes[] = {host::ColourMode::truecolor, host::ColourMode::palette256,
                                      host::ColourMode::ansi16, host::ColourMode::monochrome};

}  // namespace

// The input: a settings byte (colour mode, UTF-8 or ASCII, a terminal up to 3 rows and columns
// larger than the screen, or of 24 rows without the screen's top row), then frames: a count of
// changed cells, each as position, character and attribute, and the cursor (row, column, visible
// and shape), up to eight frames.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const std::uint8_t setup = in.byte();
    const host::RenderSettings settings{
        modes[setup & 3], (setup & 4) == 0 ? host::Charset::utf8 : host::Charset::ascii};
    testing::TestPartResultArray failures;
    testing::ScopedFakeTestPartResultReporter reporter(&failures);
    const bool short_terminal = (setup & 0x80) != 0;
    // One terminal of each size, made anew for each input without taking its memory again.
    static std::array<std::optional<test::TerminalModel>, 32> terminals;
    auto& made = terminals[short_terminal ? 16 + (setup >> 5 & 3) : (setup >> 3 & 15)];
    if (!made) {
        made.emplace(short_terminal ? host::screen_rows - 1 : host::screen_rows + (setup >> 3 & 3),
                     host::screen_columns + (setup >> 5 & 3));
    }
    test::TerminalModel& terminal = *made;
    terminal.reset();
    host::TerminalState state;
    state.top_row = short_terminal ? 1 : 0;
    const fuzz::Expected& expected = fuzz::expected_for(settings);
    host::TextScreen shown;
    bool first = true;
    static std::vector<int> changed;  // its memory kept from frame to frame
    // A few frames per input: more inputs in the same time, each of its own kind.
    for (int frame = 0; frame < 8 && !in.empty(); ++frame) {
        host::TextScreen now = shown;
        changed.clear();
        const int changes = in.byte();
        for (int k = 0; k < changes && !in.empty(); ++k) {
            const int high = in.byte();
            const int position = (high << 8 | in.byte()) % host::screen_cells;
            changed.push_back(position);
            host::Cell& cell = now.cells[static_cast<std::size_t>(position)];
            cell.character = in.byte();
            cell.attribute = in.byte();
        }
        now.cursor.row = in.byte() % host::screen_rows;
        now.cursor.column = in.byte() % host::screen_columns;
        const std::uint8_t cursor = in.byte();
        now.cursor.visible = (cursor & 1) != 0;
        now.cursor.start_line = static_cast<std::uint8_t>(cursor >> 1 & 7);
        terminal.feed(host::render_frame(first ? nullptr : &shown, now, settings, state));
        for (int i = 0; i < failures.size(); ++i) {
            std::fprintf(stderr, "%s\n", failures.GetTestPartResult(i).message());
        }
        if (failures.size() > 0) fuzz::fail("the terminal model refused the frame's bytes");
        fuzz::expect_shows(terminal, expected, changed, now, state.top_row);
        shown = now;
        first = false;
    }
    return 0;
}
