// The program in the Windows console.
#include "host/console_host.h"

#include <cstdio>

#include "host/backend.h"
#include "host/windows/console_backend.h"
#include "host/windows/console_state.h"

namespace host {

const char* const console_help =
    "\n"
    "Environment:\n"
    "  LOCALAPPDATA     backups go to %LOCALAPPDATA%\\fenedit\\backups\n"
    "  FENEDIT_MOUSE    0: as --no-mouse\n"
    "\n"
    "Exit status: 0 done, 1 help not written, 2 wrong use; 0xC000013A after Ctrl+Break\n"
    "or the console window closed.\n";

void prepare_process() {}

int run_on_console(void (*program)()) {
    // Must come before the backend is built, since its constructor already measures the console
    // window.
    if (!console_start()) {
        std::fputs("fenedit: standard input and output must be a console\n", stderr);
        // The "wrong use" status of the help text above.
        return 2;
    }
    ConsoleBackend backend;
    use_backend(&backend);
    program();
    // The backend is a local object, so its pointer is withdrawn before it goes out of scope.
    use_backend(nullptr);
    console_restore();
    return 0;
}

}  // namespace host
