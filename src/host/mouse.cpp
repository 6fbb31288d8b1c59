// The mouse event last handed out, and whether the mouse is wanted.
#include "host/mouse.h"

#include <cstdlib>
#include <string_view>

namespace host {
namespace {

MouseEvent last_event;
bool turned_off = false;

}  // namespace

MouseEvent mouse_event() {
    return last_event;
}

void set_mouse_event(MouseEvent event) {
    last_event = event;
}

bool mouse_wanted() {
    if (turned_off) return false;
    const char* setting = std::getenv("FENEDIT_MOUSE");
    return setting == nullptr || std::string_view(setting) != "0";
}

void mouse_off() {
    turned_off = true;
}

}  // namespace host
