// When the control handler ends the run itself, after Ctrl+Break, closing the window, logging
// off or shutting down asked it to end: the main thread ends it from its next wait, but never
// inside a save, so a save in progress is waited for as long as the system lets the handler run.
#pragma once

#include <windows.h>

#include <cstdint>

namespace host {

// Whether the handler, `waited_ms` after the event of `type`, should give the console back and
// end the process now rather than wait longer for the main thread.
bool end_from_handler(DWORD type, std::int64_t waited_ms, bool saving);

}  // namespace host
