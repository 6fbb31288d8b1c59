// What the console is asked for while the screens run, from what the user had.
#include <gtest/gtest.h>

#include "host/windows/console_modes.h"

namespace {

TEST(ConsoleModes, TheInputModeKeepsTheUsersQuickEditWithoutTheMouse) {
    // The console's own default, Quick Edit on; one with it off; an old one without the extended
    // flag, whose Quick Edit the console does not report.
    constexpr DWORD users_default = 0x1F7, quick_edit_off = 0x1B7, without_extended = 0x0007;
    struct Case {
        DWORD users;
        bool mouse;
        DWORD wanted;
    };
    for (const auto [users, mouse, wanted] : {
             Case{users_default, true, 0x00B8}, Case{users_default, false, 0x00E8},
             Case{quick_edit_off, false, 0x00A8}, Case{quick_edit_off, true, 0x00B8},
             Case{without_extended, false, 0x0008}, Case{without_extended, true, 0x0098},
             Case{0x0200 | users_default, false, 0x00E8},  // no escape sequences for keys
         }) {
        EXPECT_EQ(host::program_input_mode(users, mouse), wanted)
            << std::hex << "users 0x" << users << (mouse ? " with" : " without") << " the mouse";
    }
}

TEST(ConsoleModes, TheScreensDrawInCodePage437) {
    struct Case {
        UINT users, set;
    };
    for (const auto [users, set] :
         {Case{437, 0}, Case{850, 437}, Case{1252, 437}, Case{65001, 437}, Case{866, 437}}) {
        EXPECT_EQ(host::program_output_code_page(users), set) << users;
    }
}

}  // namespace
