// The host's run state: what a run changes in host/, in one struct, so that reset_host starts
// the next run from HostState{} in one step, beside the text screen it blanks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "host/mouse.h"

namespace host {

class Backend;
// The terminal's glyphs for a locale, built by host/terminal/glyphs.cpp; the other hosts
// never ask for them.
struct LocaleGlyphs;

// The ANSI console driver between two writes.
struct ConsoleDriverState {
    enum class Parse { text, escape, parameters };
    std::uint8_t attribute = 0x07;
    Parse parse = Parse::text;
    std::array<int, 8> parameters{};
    int count = 0;  // parameters started so far
    friend bool operator==(const ConsoleDriverState&, const ConsoleDriverState&) = default;
};

struct HostState {
    Backend* backend = nullptr;  // none until a run installs its own
    ConsoleDriverState console;
    MouseEvent mouse_event;  // the one the last key_mouse stands for
    bool mouse_off = false;  // --no-mouse
    std::string pasted;      // the text of the last key_paste
    // Those of the locale the last frame was drawn in.
    std::shared_ptr<LocaleGlyphs> locale_glyphs;
    friend bool operator==(const HostState&, const HostState&) = default;
};

extern HostState host_state;

// Blank screen, grey on black, the driver as at power-on, no backend: the machine at the
// start of a run.
void reset_host();

}  // namespace host
