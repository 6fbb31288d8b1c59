// Windows' error codes as the errno values the rest of the program tells apart, so that a
// message says the same on every system.
#pragma once

#include <windows.h>

namespace host {

// EIO for a code that says nothing the program acts on.
int errno_from(DWORD error);

// The same for GetLastError(), also set as errno; returns false, for a failing call to return.
bool fail_with_last_error();

}  // namespace host
