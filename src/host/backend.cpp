/*
 * Forwards key reads, the clock and repainting to the one installed backend, presenting the text
 * screen before each wait so that the latest drawing shows meanwhile.
 */
#include "host/backend.h"

#include <cstdlib>

#include "host/host_state.h"

namespace host {
namespace {

Backend& backend() {
    if (host_state.backend == nullptr) std::abort();  // a program run always installs one first
    return *host_state.backend;
}

}  // namespace

void use_backend(Backend* backend) {
    host_state.backend = backend;
}

std::uint8_t console_read() {
    backend().present(text_screen);
    return backend().read_code();
}

std::int64_t clock_ms() {
    return backend().now_ms();
}

void repaint_screen() {
    backend().repaint();
}

bool run_ending() {
    // Tests the pointer itself because backend() would abort with none installed.
    return host_state.backend != nullptr && host_state.backend->ending();
}

void clock_sleep_until(std::int64_t ms) {
    backend().present(text_screen);
    backend().sleep_until(ms);
}

}  // namespace host
