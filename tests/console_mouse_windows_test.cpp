// Windows console mouse events as the screens' mouse events.
#include <gtest/gtest.h>

#include <optional>

#include "host/windows/console_mouse.h"

namespace {

using host::MouseAction;
using host::MouseEvent;

// An event is written as buttons, flags, column and row, but the expected MouseEvent has the row
// before the column, so {0x1, 0, 9, 4} becomes a click at 4, 9. For the wheel, the high word of
// the first number is a signed distance: 0x0078 is 120, away from the user, and 0xFF88 is -120,
// towards the user. Column 79 and row 24 are still taken; 80, 25 and -1 give no event.
TEST(ConsoleMouse, PressesAndTheWheel) {
    struct Case {
        const char* what;
        host::ConsoleMouseEvent event;
        std::optional<MouseEvent> result;
    };
    for (const auto& [what, event, result] : {
             Case{"left press", {0x1, 0, 9, 4}, MouseEvent{MouseAction::click, 4, 9}},
             Case{"double click", {0x1, 0x2, 9, 4}, MouseEvent{MouseAction::click, 4, 9}},
             Case{"release", {0x0, 0, 9, 4}, std::nullopt},
             Case{"right press", {0x2, 0, 9, 4}, std::nullopt},
             Case{"motion with the left held", {0x1, 0x1, 9, 4}, std::nullopt},
             Case{"wheel away", {0x00780000, 0x4, 0, 0}, MouseEvent{MouseAction::wheel_up, 0, 0}},
             Case{"wheel near",
                  {0xFF880000, 0x4, 79, 24},
                  MouseEvent{MouseAction::wheel_down, 24, 79}},
             Case{"wheel to the side", {0x00780000, 0x8, 0, 0}, std::nullopt},
             Case{"beside the screen", {0x1, 0, 80, 4}, std::nullopt},
             Case{"below the screen", {0x1, 0, 3, 25}, std::nullopt},
             Case{"above the screen", {0x1, 0, 3, -1}, std::nullopt},
         }) {
        EXPECT_EQ(host::console_mouse_event(event), result) << what;
    }
}

}  // namespace
