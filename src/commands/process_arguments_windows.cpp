// Windows' argv is in the ANSI code page, which loses names; its UTF-16 command line does not.
// Likewise a console shows UTF-16 text right under any code page, and UTF-8 bytes only under
// 65001.
#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "commands/process_arguments.h"
#include "host/save_in_progress.h"
#include "host/windows/wide_text.h"

namespace commands {

std::vector<std::string> process_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(host::wide_to_utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

namespace {

BOOL WINAPI on_ending(DWORD) {
    while (host::save_in_progress()) Sleep(10);
    return FALSE;  // then the run ends as it would have
}

}  // namespace

void wait_for_replace_on_ending() {
    SetConsoleCtrlHandler(on_ending, TRUE);
}

void binary_streams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool write_text(std::FILE* stream, std::string_view text) {
    const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (!GetConsoleMode(console, &mode)) {
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    }
    if (std::fflush(stream) != 0) return false;
    const std::wstring wide = host::utf8_to_wide(text);
    // In pieces, which older consoles need; a surrogate pair stays whole.
    constexpr std::size_t piece = 8192;
    for (std::size_t at = 0; at < wide.size();) {
        std::size_t count = std::min(piece, wide.size() - at);
        if (count == piece && wide[at + count - 1] >= 0xD800 && wide[at + count - 1] < 0xDC00) {
            --count;
        }
        DWORD written = 0;
        if (!WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(count), &written,
                           nullptr) ||
            written == 0) {
            errno = EIO;
            return false;
        }
        at += written;
    }
    return true;
}

}  // namespace commands
