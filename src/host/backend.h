// What differs between a user's run and a test: where keys come from, the clock, and where the
// text screen is shown. The program reaches these only through the procedures below.
#pragma once

#include <cstdint>

#include "host/text_screen.h"

namespace host {

class Backend {
  public:
    virtual ~Backend() = default;
    // The next console code, blocking; a 0 announces an extended key whose scan code follows.
    virtual std::uint8_t read_code() = 0;
    // Milliseconds since the program started.
    virtual std::int64_t now_ms() = 0;
    // Returns once the clock has reached `ms`, or a little earlier; no key is read.
    virtual void sleep_until(std::int64_t ms) = 0;
    // Shows the screen as it is now; called before every blocking wait, never per cell.
    virtual void present(const TextScreen& screen) = 0;
    // Whether a signal that ends the run has come, which the next wait will act on.
    virtual bool ending() { return false; }
    // The next present sends every cell, whatever the terminal shows now (another program may
    // have written over it).
    virtual void repaint() {}
};

void use_backend(Backend* backend);

// Console input: shows the screen, then waits for the next code.
std::uint8_t console_read();

std::int64_t clock_ms();

// Shows the screen, then sleeps until the clock reaches `ms`.
void clock_sleep_until(std::int64_t ms);

// Every cell again at the next wait (Ctrl+L).
void repaint_screen();

// Whether the run is about to end, for work long enough to give up instead (no backend: no).
bool run_ending();

}  // namespace host
