// The message window: its lines within the interior, a cut line marked, and long names over
// lines of their own.
#include "screen/message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keys.h"
#include "support/scripted_run.h"

namespace {

// The frame stands in columns 3 and 34 with a blank inside each, so a line has columns 5 to 32, 28
// cells. The long line keeps its first 27 characters and gives the last cell to "~".
TEST(Message, ALineTooLongIsCutWithAMark) {
    const std::string long_line = "a line that is a good deal longer than the window";
    // The one key closes the window, and its frame is the screen as it stood while the window
    // waited for that key.
    const auto ran = test::run_scripted({host::plain_key('x')}, [&] {
        screen::show_message({"short", long_line});
    });
    ASSERT_EQ(ran.key_frames().size(), 1u);
    const host::TextScreen shown = ran.key_frames()[0].screen;
    EXPECT_EQ(test::row_text(shown, 9, 3, 32), "│ short                        │");
    EXPECT_EQ(test::row_text(shown, 10, 3, 32), "│ " + long_line.substr(0, 27) + "~ │");
    EXPECT_EQ(test::row_attribute(shown, 10, 5, 28), 0x7F);
}

TEST(Message, WrappedLinesKeepTheEndOfWhatDoesNotFit) {
    struct Case {
        std::string text;
        std::size_t most;
        std::vector<std::string> lines;
    };
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
    // A line holds 28 cells: 28 letters stay on one line and a 29th starts a second. In the last
    // case 104 letters meet room for 2 lines, 56 cells; "..." takes 3 of them, so the last 53
    // letters are kept and the first 51 dropped, which makes z the first letter shown.
    for (const auto& [text, most, lines] : {
             Case{"", 3, {}},
             Case{"PARTY1.SAV", 3, {"PARTY1.SAV"}},
             Case{alphabet + "AB", 3, {alphabet + "AB"}},
             Case{alphabet + "ABC", 3, {alphabet + "AB", "C"}},
             Case{alphabet + alphabet + alphabet + alphabet,
                  2,
                  {"...zabcdefghijklmnopqrstuvwx", "yzabcdefghijklmnopqrstuvwxyz"}},
         }) {
        EXPECT_EQ(screen::wrapped_lines(text, most), lines) << text;
    }
}

TEST(Message, AboutANameOnTheHeadingsLineOrOnLinesOfItsOwn) {
    struct Case {
        std::string name;
        std::vector<std::string> rows;  // the interior's rows from the heading on
    };
    // The first name makes a heading of 21 cells, which fits in 28. The second has 38 characters,
    // so it leaves the heading's line and breaks after its 28th, inside "of".
    for (const Case& c : {
             Case{"PARTY1.SAV", {"Cannot use PARTY1.SAV", "It is gone."}},
             Case{"party from the long winter of 1291.sav",
                  {"Cannot use", "party from the long winter o", "f 1291.sav", "It is gone."}},
         }) {
        const auto ran = test::run_scripted({host::plain_key('x')}, [&] {
            screen::show_message_about("Cannot use", c.name, {"It is gone."});
        });
        ASSERT_EQ(ran.key_frames().size(), 1u);
        const host::TextScreen shown = ran.key_frames()[0].screen;
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const int row = 9 + static_cast<int>(i);
            EXPECT_EQ(test::row_text(shown, row, 5, static_cast<int>(c.rows[i].size())), c.rows[i]);
        }
        // The frame's corner right below the last expected row shows that the window has no
        // further lines.
        EXPECT_EQ(test::row_text(shown, 9 + static_cast<int>(c.rows.size()), 3, 1), "└");
    }
}

}  // namespace

namespace {

// A click closes the window as a key does; a turn of the wheel does not.
TEST(Message, AClickClosesItAndTheWheelDoesNot) {
    const host::MouseEvent wheel{host::MouseAction::wheel_down, 10, 10};
    const host::MouseEvent click{host::MouseAction::click, 0, 0};
    // The wheel and the click answer the two key_mouse in turn. Esc stays unread, since the click
    // has closed the window by then.
    const auto ran =
        test::run_scripted({host::key_mouse, host::key_mouse, host::key_esc},
                           [] { screen::show_message({"a message"}); }, {wheel, click});
    EXPECT_EQ(ran.key_frames().size(), 2u);  // waited through the wheel, closed by the click
    EXPECT_EQ(ran.backend.keys_left(), 1u);
    EXPECT_EQ(host::text_screen.cells, host::TextScreen{}.cells);
}

}  // namespace
