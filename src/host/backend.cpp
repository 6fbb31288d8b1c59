#include "host/backend.h"

#include <cstdlib>

namespace host {
namespace {

Backend* current = nullptr;

Backend& backend() {
    if (current == nullptr) std::abort();  // a program run always installs one first
    return *current;
}

}  // namespace

void use_backend(Backend* backend) {
    current = backend;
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
    return current != nullptr && current->ending();
}

void clock_sleep_until(std::int64_t ms) {
    backend().present(text_screen);
    backend().sleep_until(ms);
}

}  // namespace host
