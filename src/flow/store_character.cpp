/*
 * Puts the notice up before the save starts, holds it 1500 ms whatever the outcome, and only then
 * reports a failure.
 */
#include "flow/store_character.h"

#include "character/record.h"
#include "character/record_messages.h"
#include "screen/keyboard.h"
#include "screen/kit.h"

namespace flow {

bool store_character() {
    screen::print_at(23, 24, 0x9F, "   Saving stats ... please wait    ");
    const character::StoreOutcome outcome = character::save_member();
    screen::wait_ms(1500);
    return character::told_unless_saved(outcome);
}

}  // namespace flow
