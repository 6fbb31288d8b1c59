// Where the backups go on Windows: %LOCALAPPDATA%\fenedit\backups.
#include <cstdlib>

#include "character/backup.h"
#include "host/windows/wide_text.h"

namespace character {

std::string backup_folder() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || local[0] == L'\0') return {};
    return host::wide_to_utf8(local) + "\\fenedit\\backups";
}

}  // namespace character
