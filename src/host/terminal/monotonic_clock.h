// The terminal host's clock: nanoseconds on the monotonic clock, which no setting of the date
// moves. clock_gettime() is safe in a signal handler, so the tty's way out may use it too.
#pragma once

#include <cstdint>
#include <ctime>

namespace host {

inline std::int64_t monotonic_ns() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);  // cannot fail with this clock
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace host
