/*
 * Feeds made-up layouts and times to a BufferFit and checks that it asks for a fit only once an
 * unfitted layout has held unchanged for 250 ms.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/windows/buffer_fit.h"

namespace {

using host::BufferLayout;

// Steps of a console's layout with the time each is measured, and whether the buffer is fitted
// then.
struct Step {
    BufferLayout layout;
    // Milliseconds counted from the case's own start, so no real clock is waited on.
    std::int64_t ms;
    bool fit;
};

// Buffer sizes give columns first, window sizes rows first: window_grown is a 120 by 300 buffer
// seen through 40 rows of 120.
constexpr BufferLayout fitted{80, 25, 0, 0, 25, 80};
constexpr BufferLayout buffer_grown{120, 300, 0, 0, 25, 80};   // the first step of a grow
constexpr BufferLayout window_grown{120, 300, 0, 0, 40, 120};  // the second
constexpr BufferLayout scrolled{80, 300, 40, 0, 25, 80};       // a window moved down a buffer

TEST(BufferFit, AGrowInTwoStepsIsFittedOnlyOnceItsSecondStepHasCome) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // A changed layout restarts the wait: window_grown comes at 120, so 300 is too early (180 ms)
    // and 370 is due (250 ms).
    for (const auto& [what, steps] : std::vector<Case>{
             {"fitted stays so", {{fitted, 0, false}, {fitted, 1000, false}}},
             {"a grow in two steps",
              {{buffer_grown, 0, false},
               {buffer_grown, 10, false},
               {window_grown, 120, false},
               {window_grown, 300, false},
               {window_grown, 370, true}}},
             {"the first step alone, fitted after the wait",
              {{buffer_grown, 0, false}, {buffer_grown, 249, false}, {buffer_grown, 250, true}}},
             {"keys read quickly in between do not hurry it",
              {{buffer_grown, 0, false}, {buffer_grown, 1, false}, {buffer_grown, 2, false}}},
             {"a scrolled window is brought home after the wait",
              {{scrolled, 0, false}, {scrolled, 300, true}}},
             {"fitted by the console meanwhile: nothing to wait for",
              {{buffer_grown, 0, false},
               {fitted, 100, false},
               {buffer_grown, 200, false},
               {buffer_grown, 400, false},
               {buffer_grown, 450, true}}},
         }) {
        // One object takes a case's steps in order, as the wait carries over between calls; a new
        // one per case starts with none.
        host::BufferFit fit;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(fit.fit_now(steps[i].layout, steps[i].ms), steps[i].fit)
                << what << ", step " << i;
        }
    }
}

}  // namespace
