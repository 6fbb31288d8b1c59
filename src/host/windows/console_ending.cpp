#include "host/windows/console_ending.h"

namespace host {
namespace {

// For the main thread to reach its next wait and end the run itself.
constexpr std::int64_t grace_ms = 3000;
// The system ends a process whose handler has run 5 s after a close, log-off or shutdown; the
// console is given back before that.
constexpr std::int64_t system_limit_ms = 4500;

}  // namespace

bool end_from_handler(DWORD type, std::int64_t waited_ms, bool saving) {
    // Ctrl+Break has no limit of the system's: a save is waited for to its end.
    const bool limited = type != CTRL_BREAK_EVENT;
    if (limited && waited_ms >= system_limit_ms) return true;
    return !saving && waited_ms >= grace_ms;
}

}  // namespace host
