// Runs a piece of the program on the scripted backend, from a fresh machine: a blank screen,
// a new kit and console, and the given keys.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/scripted_backend.h"

namespace test {

struct ScriptedRun {
    test::ScriptedBackend backend;
    bool ran_out_of_keys = false;  // the program asked for a key the script did not have

    std::vector<test::Frame> key_frames() const { return backend.key_frames(); }
    // The screen at the program's last wait for a key (the frame at which it ran out, if so).
    const host::TextScreen& last_screen() const;
};

// Resets the machine and the program's globals, then runs `body` on the keys. The run ends
// when `body` returns or when it asks for a key past the script.
// Each host::key_mouse among the keys stands for the next of `mouse_events`.
// `key_times`: when each key arrives by the program clock (ScriptedBackend::set_key_times);
// `pastes`: the text of each host::key_paste (ScriptedBackend::set_pastes).
ScriptedRun run_scripted(const std::vector<host::Key>& keys, const std::function<void()>& body,
                         const std::vector<host::MouseEvent>& mouse_events = {},
                         const std::vector<std::int64_t>& key_times = {},
                         const std::vector<std::string>& pastes = {});

// Resets everything the program keeps between steps: screen, console, kit, globals.
void reset_machine();

// One row of the screen as UTF-8 text, columns [first, first + count).
std::string row_text(const host::TextScreen& screen, int row, int first = 0, int count = 80);

// The whole screen: 25 lines of characters, then 25 lines of attributes as two hex digits per
// cell, for comparing with a golden screen in one assertion.
std::string screen_dump(const host::TextScreen& screen);

// The attribute of every cell in [first, first + count) of a row, or -1 where they differ.
int row_attribute(const host::TextScreen& screen, int row, int first, int count);

}  // namespace test
