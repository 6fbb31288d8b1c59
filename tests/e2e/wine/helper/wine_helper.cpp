// A Windows program that stands beside fenedit.exe under wine and does what a test there cannot
// do from outside: hold a file open as another program would, or watch the console's input mode
// and output code page while fenedit runs.
//   wine_helper hold none|read FILE PROGRAM ARGS...   FILE open (sharing nothing, or reading)
//   wine_helper console MODE CODE_PAGE OUT PROGRAM ARGS...
//       the console set to input mode MODE (hex) and CODE_PAGE first; OUT then holds a line
//       "during MODE CODE_PAGE" for each state seen while PROGRAM ran and "after ..." for the end
// Either way PROGRAM runs on this console and its exit status is this program's.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// One argument as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

bool start(wchar_t** argv, int argc, PROCESS_INFORMATION& process) {
    std::wstring line;
    for (int i = 0; i < argc; ++i) line += (i > 0 ? L" " : L"") + quoted(argv[i]);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    return CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &process) != FALSE;
}

int status_of(const PROCESS_INFORMATION& process) {
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

int hold(int argc, wchar_t** argv) {
    const DWORD sharing = std::wcscmp(argv[2], L"read") == 0 ? FILE_SHARE_READ : 0;
    const HANDLE held = CreateFileW(argv[3], GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        std::fwprintf(stderr, L"wine_helper: cannot open %ls: %lu\n", argv[3], GetLastError());
        return 125;
    }
    PROCESS_INFORMATION process{};
    if (!start(argv + 4, argc - 4, process)) return 126;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(held);
    return status_of(process);
}

std::string state(const char* when, HANDLE input) {
    DWORD mode = 0;
    GetConsoleMode(input, &mode);
    char line[64];
    std::snprintf(line, sizeof line, "%s 0x%04lX %u\n", when, static_cast<unsigned long>(mode),
                  GetConsoleOutputCP());
    return line;
}

int console(int argc, wchar_t** argv) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (!SetConsoleMode(input, std::wcstoul(argv[2], nullptr, 16)) ||
        !SetConsoleOutputCP(static_cast<UINT>(std::wcstoul(argv[3], nullptr, 10)))) {
        std::fwprintf(stderr, L"wine_helper: the console refused: %lu\n", GetLastError());
        return 125;
    }
    PROCESS_INFORMATION process{};
    if (!start(argv + 5, argc - 5, process)) return 126;
    std::string seen, last;
    while (WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
        const std::string now = state("during", input);
        if (now != last) seen += now;
        last = now;
    }
    seen += state("after", input);
    const int status = status_of(process);
    FILE* out = _wfopen(argv[4], L"wb");
    if (out == nullptr) return 125;
    std::fputs(seen.c_str(), out);
    std::fclose(out);
    return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 4 && std::wcscmp(argv[1], L"hold") == 0) return hold(argc, argv);
    if (argc > 5 && std::wcscmp(argv[1], L"console") == 0) return console(argc, argv);
    std::fputs(
        "usage: wine_helper hold none|read FILE PROGRAM ARGS...\n"
        "       wine_helper console MODE CODE_PAGE OUT PROGRAM ARGS...\n",
        stderr);
    return 2;
}
