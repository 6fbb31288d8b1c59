#include "host/windows/console_modes.h"

namespace host {
namespace {

constexpr UINT screen_code_page = 437;

}  // namespace

DWORD program_input_mode(DWORD users_mode, bool mouse) {
    if (mouse) {
        // Quick Edit off: it would take the clicks for selecting.
        return ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS |
               (users_mode & ENABLE_INSERT_MODE);
    }
    // Without the extended flag the console leaves Quick Edit and insert mode as they are.
    if ((users_mode & ENABLE_EXTENDED_FLAGS) == 0) return ENABLE_WINDOW_INPUT;
    return ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS |
           (users_mode & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE));
}

UINT program_output_code_page(UINT users_code_page) {
    return users_code_page == screen_code_page ? 0 : screen_code_page;
}

}  // namespace host
