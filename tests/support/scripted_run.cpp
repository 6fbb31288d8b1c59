/*
 * Runs a function against scripted keys and turns the resulting screens into values a test can
 * compare. Globals are reset first, then the backend is filled and handed to the host before the
 * body starts. Running out of keys ends the body by exception and is recorded as a flag, so the
 * frames gathered so far are still returned.
 */
#include "support/scripted_run.h"

#include <cstdio>

#include "character/record.h"
#include "host/cp437.h"
#include "host/host_state.h"
#include "screen/kit.h"

namespace test {

// Searches backwards past frames taken at clock waits. The result refers into this run's own
// frames, so it must not outlive the run; with no key wait at all it is a shared blank screen.
const host::TextScreen& ScriptedRun::last_screen() const {
    static const host::TextScreen blank{};
    const auto& frames = backend.frames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (it->waiting_for_key) return it->screen;
    }
    return blank;
}

void reset_machine() {
    host::reset_host();
    screen::reset_kit();
    character::reset_character_state();
}

ScriptedRun run_scripted(const std::vector<host::Key>& keys, const std::function<void()>& body,
                         const std::vector<host::MouseEvent>& mouse_events,
                         const std::vector<std::int64_t>& key_times,
                         const std::vector<std::string>& pastes) {
    reset_machine();
    ScriptedRun run{test::ScriptedBackend(keys, mouse_events)};
    run.backend.set_key_times(key_times);
    run.backend.set_pastes(pastes);
    host::use_backend(&run.backend);
    try {
        body();
    } catch (const test::ScriptExhausted&) {
        run.ran_out_of_keys = true;
    }
    host::use_backend(nullptr);
    return run;
}

// Stops at the right edge: first 70 with count 20 gives columns 70 to 79. The string can hold more
// bytes than cells, since one character may take several in UTF-8.
std::string row_text(const host::TextScreen& screen, int row, int first, int count) {
    std::string text;
    for (int column = first; column < first + count && column < host::screen_columns; ++column) {
        host::append_utf8(text, host::cp437_to_unicode[screen.at(row, column).character]);
    }
    return text;
}

std::string screen_dump(const host::TextScreen& screen) {
    std::string dump;
    for (int row = 0; row < host::screen_rows; ++row) dump += row_text(screen, row) + "\n";
    for (int row = 0; row < host::screen_rows; ++row) {
        for (int column = 0; column < host::screen_columns; ++column) {
            // Two digits and the closing NUL.
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", screen.at(row, column).attribute);
            dump += hex;
        }
        dump += "\n";
    }
    return dump;
}

// Does not stop at the right edge as row_text does, so the range must lie within the row. The
// first cell is read even when count is 0, and its attribute is then the result.
int row_attribute(const host::TextScreen& screen, int row, int first, int count) {
    const int attribute = screen.at(row, first).attribute;
    for (int column = first; column < first + count; ++column) {
        if (screen.at(row, column).attribute != attribute) return -1;
    }
    return attribute;
}

}  // namespace test
