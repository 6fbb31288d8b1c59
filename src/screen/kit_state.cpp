// The kit's run state and its reset.
#include "screen/kit_state.h"

#include "screen/keyboard.h"
#include "screen/kit.h"

namespace screen {

KitState kit_state;

void reset_kit() {
    kit_state = KitState{};
    kit_error = kit_ok;
    key_code = 0;
    key_extended = 0;
}

}  // namespace screen
