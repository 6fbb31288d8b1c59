// Windows' argv is in the ANSI code page, which loses names; its UTF-16 command line does not.
#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "character/whole_file.h"
#include "commands/process_arguments.h"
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
    while (character::replacing_a_file()) Sleep(10);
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

}  // namespace commands
