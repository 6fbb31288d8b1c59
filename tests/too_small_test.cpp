// The too-small line every host shows, and the keys on it that end the run.
#include "host/too_small.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(TooSmall, TheLineNamesTheWindowTheSizeNeededAndTheWayOut) {
    struct Case {
        const char* what;
        // Given as rows then columns, while the message names columns first: 20 and 70 are shown
        // as "70 x 20".
        int rows, columns;
        const char* says;
    };
    // The long line for a 60 x 60 window is exactly 60 characters, so it still fits at 60 columns
    // and gives way to the short form at 59. The short form has 23 characters and is cut below
    // that width: 8 columns leave "80x24 ne", and 0 leave an empty string.
    for (const auto& [what, rows, columns, says] : {
             Case{"Terminal", 20, 70,
                  "Terminal too small (70 x 20): fenedit needs 80 x 24; Esc quits"},
             Case{"Terminal", 23, 80,
                  "Terminal too small (80 x 23): fenedit needs 80 x 24; Esc quits"},
             Case{"Window", 24, 79, "Window too small (79 x 24): fenedit needs 80 x 24; Esc quits"},
             Case{"Window", 60, 60, "Window too small (60 x 60): fenedit needs 80 x 24; Esc quits"},
             // narrower than the whole line: the short form, then cut to the width
             Case{"Window", 60, 59, "80x24 needed; Esc quits"},
             Case{"Terminal", 5, 23, "80x24 needed; Esc quits"},
             Case{"Terminal", 5, 8, "80x24 ne"},
             Case{"Terminal", 5, 0, ""},
         }) {
        EXPECT_EQ(host::too_small_message(what, rows, columns), says) << columns << " x " << rows;
    }
}

TEST(TooSmall, TwentyFourRowsOfEightyColumnsHoldTheScreen) {
    struct Case {
        int rows, columns;
        bool holds;
        int first_row;
    };
    // Holding the screen depends on both sizes, the first shown row on the number of rows alone.
    // With 25 rows the display starts at row 0; with 24 it starts at row 1, giving up the top row.
    for (const auto& [rows, columns, holds, first_row] : {
             Case{23, 80, false, 1},
             Case{24, 79, false, 1},
             Case{24, 80, true, 1},
             Case{25, 79, false, 0},
             Case{25, 80, true, 0},
             Case{60, 200, true, 0},
         }) {
        EXPECT_EQ(host::holds_screen(rows, columns), holds) << columns << " x " << rows;
        EXPECT_EQ(host::first_shown_row(rows), first_row) << rows;
    }
}

TEST(TooSmall, EscAndCtrlCQuitButNoExtendedKeysScanCode) {
    using Codes = std::vector<std::uint8_t>;
    struct Case {
        Codes codes;
        bool quits;
    };
    // A 0 makes the next byte a scan code, and just that one. In {0, 0x48, 0x1B} the 0x48 is used
    // up by the 0, so the 0x1B counts as Esc and quits.
    for (const auto& [codes, quits] : {
             Case{{0x1B}, true},
             Case{{0x03}, true},
             Case{{'q', 0x0D, 0x08}, false},
             Case{{'a', 0x1B}, true},
             // Alt+Esc and Alt+Ctrl+C style scan codes after 0 are not the keys themselves
             Case{{0, 0x01}, false},
             Case{{0, 0x1B}, false},
             Case{{0, 0x03, 'x'}, false},
             Case{{0, 0x48, 0x1B}, true},
             Case{{}, false},
         }) {
        EXPECT_EQ(host::quits_too_small(codes), quits) << codes.size();
    }
}

}  // namespace
