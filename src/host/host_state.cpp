/*
 * Holds the run state and resets it with the text screen.
 */
#include "host/host_state.h"

#include "host/text_screen.h"

namespace host {

HostState host_state;

void reset_host() {
    text_screen = TextScreen{};
    host_state = HostState{};
}

}  // namespace host
