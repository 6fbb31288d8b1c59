#include "host/windows/console_state.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <vector>

#include "host/mouse.h"
#include "host/save_in_progress.h"
#include "host/windows/console_ending.h"
#include "host/windows/console_modes.h"

namespace host {
namespace {

constexpr UINT ended_by_request = 0xC000013A;  // STATUS_CONTROL_C_EXIT

// Global because the control handler's thread and the exit paths restore the console too.
HANDLE input = INVALID_HANDLE_VALUE;
HANDLE users_buffer = INVALID_HANDLE_VALUE;  // given back as it was
HANDLE own_buffer = INVALID_HANDLE_VALUE;    // the program's screen: the user's only under wine
HANDLE stop_event = nullptr;
DWORD saved_input_mode = 0;
UINT saved_input_code_page = 0;
UINT saved_output_code_page = 0;
CONSOLE_SCREEN_BUFFER_INFO saved_buffer{};
// Drawing in the user's buffer: its cursor and its window's cells, row by row.
CONSOLE_CURSOR_INFO saved_cursor{};
std::vector<CHAR_INFO> saved_cells;
std::atomic<bool> taken{false};
std::terminate_handler previous_terminate = nullptr;

// Wine's console on a terminal does not draw a buffer made active again, so there the program
// draws in the user's buffer and puts back the cells, cursor and colour of its window.
bool draws_in_users_buffer() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Row by row: older consoles refuse a single transfer of more than 64 KiB.
void copy_window_rows(bool save) {
    const SMALL_RECT& window = saved_buffer.srWindow;
    const SHORT width = static_cast<SHORT>(window.Right - window.Left + 1);
    const SHORT height = static_cast<SHORT>(window.Bottom - window.Top + 1);
    if (save) saved_cells.assign(static_cast<std::size_t>(width * height), {});
    if (saved_cells.empty()) return;
    for (SHORT row = 0; row < height; ++row) {
        SMALL_RECT line{window.Left, static_cast<SHORT>(window.Top + row), window.Right,
                        static_cast<SHORT>(window.Top + row)};
        CHAR_INFO* cells = saved_cells.data() + row * width;
        if (save) {
            ReadConsoleOutputW(users_buffer, cells, COORD{width, 1}, COORD{0, 0}, &line);
        } else {
            WriteConsoleOutputW(users_buffer, cells, COORD{width, 1}, COORD{0, 0}, &line);
        }
    }
}

// A buffer of the window's size, made active, so that no scrollback or scrolling can move the
// screen; false when the console refuses.
bool take_own_buffer(const SMALL_RECT& window) {
    own_buffer =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (own_buffer == INVALID_HANDLE_VALUE) return false;
    if (!SetConsoleActiveScreenBuffer(own_buffer)) {
        CloseHandle(own_buffer);
        own_buffer = INVALID_HANDLE_VALUE;
        return false;
    }
    console_fit_buffer(window);
    return true;
}

// Ctrl+C is a key. A console that still raises it as an event (wine's on a terminal does)
// gets it back as the key.
void put_ctrl_c() {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent = {TRUE, 1, 'C', 0x2E, {}, LEFT_CTRL_PRESSED};
    record.Event.KeyEvent.uChar.UnicodeChar = 0x03;
    DWORD written = 0;
    WriteConsoleInputW(input, &record, 1, &written);
}

BOOL WINAPI on_control(DWORD type) {
    if (type == CTRL_C_EVENT) {
        put_ctrl_c();
        return TRUE;
    }
    SetEvent(stop_event);
    // The main thread ends the run from its next wait; should it not come, end it from here.
    const ULONGLONG start = GetTickCount64();
    while (!end_from_handler(type, static_cast<std::int64_t>(GetTickCount64() - start),
                             save_in_progress())) {
        Sleep(20);
    }
    console_end_by_request();
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
    console_restore();
    return EXCEPTION_CONTINUE_SEARCH;
}

void on_terminate() {
    console_restore();
    if (previous_terminate != nullptr) previous_terminate();
    std::abort();
}

}  // namespace

bool console_start() {
    input = GetStdHandle(STD_INPUT_HANDLE);
    users_buffer = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD output_mode = 0;
    if (!GetConsoleMode(input, &saved_input_mode) || !GetConsoleMode(users_buffer, &output_mode) ||
        !GetConsoleScreenBufferInfo(users_buffer, &saved_buffer)) {
        return false;
    }
    saved_input_code_page = GetConsoleCP();
    saved_output_code_page = GetConsoleOutputCP();
    stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (stop_event == nullptr) return false;
    if (draws_in_users_buffer()) {
        own_buffer = users_buffer;
        GetConsoleCursorInfo(users_buffer, &saved_cursor);
        copy_window_rows(true);
    } else if (!take_own_buffer(saved_buffer.srWindow)) {
        return false;
    }
    taken = true;
    std::atexit(console_restore);
    previous_terminate = std::set_terminate(on_terminate);
    SetUnhandledExceptionFilter(on_crash);
    SetConsoleCtrlHandler(on_control, TRUE);
    SetConsoleMode(input, program_input_mode(saved_input_mode, mouse_wanted()));
    if (const UINT code_page = program_output_code_page(saved_output_code_page)) {
        SetConsoleOutputCP(code_page);
    }
    return true;
}

void console_restore() {
    if (!taken.exchange(false)) return;
    if (own_buffer != users_buffer) {
        // The handle stays open: another thread may still be drawing on it, harmlessly now.
        SetConsoleActiveScreenBuffer(users_buffer);
    } else {
        copy_window_rows(false);
        SetConsoleTextAttribute(users_buffer, saved_buffer.wAttributes);
        SetConsoleCursorPosition(users_buffer, saved_buffer.dwCursorPosition);
        SetConsoleCursorInfo(users_buffer, &saved_cursor);
    }
    SetConsoleOutputCP(saved_output_code_page);
    SetConsoleCP(saved_input_code_page);
    SetConsoleMode(input, saved_input_mode);
}

void console_fit_buffer(const SMALL_RECT& window) {
    if (own_buffer == users_buffer) return;  // the user's scrollback is never cut
    const SHORT columns = static_cast<SHORT>(window.Right - window.Left + 1);
    const SHORT rows = static_cast<SHORT>(window.Bottom - window.Top + 1);
    // The window to the top-left first, since a buffer is never smaller than its window.
    const SMALL_RECT home{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    SetConsoleWindowInfo(own_buffer, TRUE, &home);
    SetConsoleScreenBufferSize(own_buffer, COORD{columns, rows});
    SetConsoleWindowInfo(own_buffer, TRUE, &home);
}

HANDLE console_stop_event() {
    return stop_event;
}

void console_end_by_request() {
    console_restore();
    ExitProcess(ended_by_request);
}

HANDLE console_input() {
    return input;
}

HANDLE console_output() {
    return own_buffer;
}

}  // namespace host
