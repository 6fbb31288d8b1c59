#include <gtest/gtest.h>

#include "host/windows/console_ending.h"

namespace {

// The handler gives the main thread time to end the run; a save in progress is waited for,
// to its end after Ctrl+Break, and until just before the system's 5 s after the other events.
TEST(ConsoleEnding, ASaveInProgressIsWaitedForWithinTheSystemsLimit) {
    struct Case {
        DWORD type;
        std::int64_t waited_ms;
        bool saving, end;
    };
    for (const auto [type, waited_ms, saving, end] : {
             Case{CTRL_BREAK_EVENT, 0, false, false},
             Case{CTRL_BREAK_EVENT, 2999, false, false},
             Case{CTRL_BREAK_EVENT, 3000, false, true},
             Case{CTRL_BREAK_EVENT, 3000, true, false},
             Case{CTRL_BREAK_EVENT, 60000, true, false},
             Case{CTRL_CLOSE_EVENT, 1000, false, false},
             Case{CTRL_CLOSE_EVENT, 3000, false, true},
             Case{CTRL_CLOSE_EVENT, 3000, true, false},
             Case{CTRL_CLOSE_EVENT, 4499, true, false},
             Case{CTRL_CLOSE_EVENT, 4500, true, true},
             Case{CTRL_LOGOFF_EVENT, 4500, true, true},
             Case{CTRL_SHUTDOWN_EVENT, 4000, true, false},
             Case{CTRL_SHUTDOWN_EVENT, 4600, true, true},
         }) {
        EXPECT_EQ(host::end_from_handler(type, waited_ms, saving), end)
            << "event " << type << " after " << waited_ms << " ms" << (saving ? ", saving" : "");
    }
}

}  // namespace
