// Each folder puts its own state back as at the start of a run, for the next test's run: its
// run state struct whole, and each shared global it keeps beside it.
#include <gtest/gtest.h>

#include "character/backup.h"
#include "character/character_state.h"
#include "character/record.h"
#include "screen/keyboard.h"
#include "screen/kit.h"
#include "screen/kit_state.h"

namespace {

TEST(Reset, TheKitForgetsItsWindowsKeysAndLastPick) {
    screen::reset_kit();
    ASSERT_EQ(screen::open_window(1, 1, 3, 3, 0, 0x07, 0x07), 1);
    screen::limit_window_memory(0);
    screen::hide_cursor();
    screen::kit_state.lost_start = "/gone";
    ASSERT_NE(screen::kit_state, screen::KitState{});
    screen::kit_error = screen::kit_escape;
    screen::key_code = 0x48;
    screen::key_extended = 1;
    screen::reset_kit();
    EXPECT_EQ(screen::kit_state, screen::KitState{});
    EXPECT_EQ(screen::kit_error, screen::kit_ok);
    EXPECT_EQ(screen::key_code, 0);
    EXPECT_EQ(screen::key_extended, 0);
    EXPECT_EQ(screen::open_window(1, 1, 3, 3, 0, 0x07, 0x07), 1) << "memory no longer short";
    screen::reset_kit();
}

TEST(Reset, TheCharacterStateForgetsTheFileAndTheMember) {
    character::save_path = "/somewhere/PARTY.SAV";
    character::party_slot = 3;
    character::character_fields.fill(99);
    character::nickname[0] = 'N';
    character::real_name[0] = 'R';
    character::character_state.loaded.known = true;
    character::character_state.loaded.bytes.fill(7);
    character::character_state.sheet_row = 5;
    character::backups_enabled = false;
    character::reset_character_state();
    EXPECT_TRUE(character::save_path.empty());
    EXPECT_EQ(character::party_slot, 0);
    EXPECT_EQ(character::character_fields, character::CharacterFields{});
    EXPECT_EQ(character::nickname, (std::array<char, 10>{}));
    EXPECT_EQ(character::real_name, (std::array<char, 24>{}));
    EXPECT_EQ(character::character_state, character::CharacterState{});
    EXPECT_TRUE(character::backups_enabled);
}

}  // namespace
