// The mouse event last handed out, and whether the mouse is wanted.
#include "host/mouse.h"

#include <cstdlib>
#include <string_view>

#include "host/host_state.h"

namespace host {
MouseEvent mouse_event() {
    return host_state.mouse_event;
}

void set_mouse_event(MouseEvent event) {
    host_state.mouse_event = event;
}

bool mouse_wanted() {
    if (host_state.mouse_off) return false;
    const char* setting = std::getenv("FENEDIT_MOUSE");
    return setting == nullptr || std::string_view(setting) != "0";
}

void mouse_off() {
    host_state.mouse_off = true;
}

}  // namespace host
