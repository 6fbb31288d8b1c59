// fenedit in a real kitty: the keyboard protocol is found and pushed, the keys in its forms act
// as everywhere else (F2 to F12, the keypad's Enter, Ctrl+S, Esc), and once the run is over the
// shell gets plain keys again. Skipped, with a message, where kitty, Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/fenedit_e2e.h"
#include "e2e/kitty_session.h"
#include "support/record_oracle.h"

namespace e2e {
namespace {

const std::string slow_link_binary = SLOW_LINK_BINARY;

TEST(Kitty, TheKeyboardProtocolIsUsedAndPoppedAtTheEnd) {
    if (const std::string missing = kitty_missing(); !missing.empty()) GTEST_SKIP() << missing;
    SampleSaves saves;
    test::TempDir logs;
    const std::string log = (logs.path / "written").string();
    const std::size_t age_at = test::record::at(0, test::record::age);
    std::string expected = saves.bytes("PARTY1.SAV");
    expected[age_at] = static_cast<char>(expected[age_at] + 2);
    // fenedit behind a link that keeps a copy of what it writes; then the shell reads a line
    // and shows its bytes.
    const std::string script =
        "SLOW_LINK_LOG=\"$3\" \"$1\" 0 KEEP \"$2\"; echo \"exit $?\"; printf 'line: '; "
        "IFS= read -r line; printf '%s' \"$line\" | od -An -tx1; sleep 600";
    KittySession kitty({"sh", "-c", script, "sh", slow_link_binary, fenedit_binary, log},
                       saves.path());
    ASSERT_TRUE(kitty.wait_for_text("PARTY1.SAV")) << kitty.last_text();

    kitty.press({"Down", "KP_Enter"});
    ASSERT_TRUE(kitty.wait_for_text("Esc to Quit")) << kitty.last_text();
    kitty.press({"KP_Enter"});
    ASSERT_TRUE(kitty.wait_for_text("Aldo")) << kitty.last_text();
    const std::string sheet = kitty.text();
    // No F-key but F1 (the help window) and F10 does anything on the sheet; none may be read as
    // Esc, which would leave.
    kitty.press({"F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F11", "F12"});
    EXPECT_EQ(kitty.text(), sheet);
    kitty.press({"F1"});
    ASSERT_TRUE(kitty.wait_for_text("Keys of the character sheet")) << kitty.last_text();
    kitty.press({"x"});  // only closes it: the keys below then act on the sheet
    kitty.press({"Down", "Down", "Right", "F10"});
    ASSERT_TRUE(kitty.wait_for_text("Esc to Quit")) << kitty.last_text();
    kitty.press({"KP_Enter"});
    ASSERT_TRUE(kitty.wait_for_text("Aldo")) << kitty.last_text();
    kitty.press({"Down", "Down", "Right", "ctrl+s"});
    ASSERT_TRUE(kitty.wait_for_text("Esc to Quit")) << kitty.last_text();
    kitty.press({"Escape"});
    ASSERT_TRUE(kitty.wait_for_text("PARTY2.SAV")) << kitty.last_text();
    kitty.press({"Escape"});
    ASSERT_TRUE(kitty.wait_for_text("Hit a key to continue")) << kitty.last_text();
    kitty.press({"x"});
    ASSERT_TRUE(kitty.wait_for_text("exit 0")) << kitty.last_text();
    EXPECT_TRUE(
        same_files({{"PARTY1.SAV", saves.bytes("PARTY1.SAV")}}, {{"PARTY1.SAV", expected}}));

    // Esc then x: plain ESC and x once the protocol is popped, CSI 27 u while it is still on.
    kitty.press({"Escape", "x", "Return"});
    ASSERT_TRUE(kitty.wait_for_text(" 1b")) << kitty.last_text();
    EXPECT_NE(kitty.last_text().find(" 1b 78"), std::string::npos) << kitty.last_text();

    const std::string written = file_bytes(log);
    const std::size_t pushed = written.find("\x1b[>1u");
    ASSERT_NE(pushed, std::string::npos) << "the protocol was never pushed";
    const std::size_t popped = written.rfind("\x1b[<u");
    const std::size_t left = written.rfind("\x1b[?1049l");
    ASSERT_NE(popped, std::string::npos) << "the protocol was never popped";
    EXPECT_LT(pushed, popped);
    EXPECT_LT(popped, left);  // popped while the alternate screen, whose stack it is on, was on
}

}  // namespace
}  // namespace e2e
