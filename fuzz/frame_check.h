// What the terminal should show after each of the renderer fuzzer's frames, and the check that
// it does: pure checking, kept apart so that it can be built without the fuzzer's coverage
// counters and without AddressSanitizer.
#pragma once

#include <vector>

#include "host/terminal/renderer.h"
#include "host/text_screen.h"
#include "support/terminal_model.h"

namespace fuzz {

// Says what is wrong on standard error and aborts, which the fuzzer takes as a crash.
[[noreturn]] void fail(const char* what, int row = -1, int column = -1);

class Expected;

// The expected glyphs and pens for `settings`, worked out once for each.
const Expected& expected_for(const host::RenderSettings& settings);

// The terminal shows `now` after a frame: each cell the frame drew, and each cell that changed
// since the last frame, or after a clear (in black) every cell. The rest showed what it should
// already. And the cursor.
void expect_shows(test::TerminalModel& terminal, const Expected& expected,
                  const std::vector<int>& changed, const host::TextScreen& now, int top_row);

}  // namespace fuzz
